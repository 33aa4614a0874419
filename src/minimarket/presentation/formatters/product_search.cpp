#include "minimarket/presentation/formatters/product_search.h"

QString normalizedProductQuery(const QString& typed) {
    return typed.trimmed().toLower();
}
