#include "minimarket/presentation/formatters/product_search.h"

#include <algorithm>

QString productSearchKey(const QString& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return text.toLower();
    }
    // Decomposed, an accented letter is the plain letter followed by its accent as a mark of its own.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            key += c;
        }
    }
    return key.toLower();
}

QString normalizedProductQuery(const QString& typed) {
    return productSearchKey(typed.trimmed());
}
