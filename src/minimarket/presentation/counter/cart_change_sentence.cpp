/*
 * Words the differences between a cart line's product before and after as Spanish sentences, one
 * for each change, joined by line breaks. When several things changed at once, only the first
 * counts, in the order archived, price, name.
 */
#include "minimarket/presentation/counter/cart_change_sentence.h"

#include "minimarket/presentation/formatters/formatters.h"

#include <QStringList>

namespace {

QString sentence(const CartLineChange& change) {
    if (change.archived) {
        return QStringLiteral("%1 fue archivado: quítalo de la venta.").arg(change.before.name());
    }
    if (change.after.salePrice().pesos != change.before.salePrice().pesos) {
        const QString price = formatClp(change.after.salePrice().pesos);
        // A new name is told by the price sentence itself, which names the product as it is now.
        return change.after.type() == ProductType::weighed
                   ? QStringLiteral("%1 ahora cuesta %2 el kilo").arg(change.after.name(), price)
                   : QStringLiteral("%1 ahora cuesta %2").arg(change.after.name(), price);
    }
    // Reached by elimination, without comparing the names: a change that is neither archived nor a
    // new price is taken as a rename, so callers must pass only real changes.
    return QStringLiteral("%1 ahora se llama %2").arg(change.before.name(), change.after.name());
}

} // namespace

// An empty list gives an empty string.
QString cartChangeSentences(const std::vector<CartLineChange>& changes) {
    QStringList sentences;
    for (const CartLineChange& change : changes) {
        sentences << sentence(change);
    }
    return sentences.join(QLatin1Char('\n'));
}

QString archivedLineSentence(const Product& product) {
    return QStringLiteral("%1 está archivado y ya no se vende: quítalo de la venta para cobrar.")
        .arg(product.name());
}
