/*
 * Turns a line of text at the counter into one answer: add a product, refuse with a reason, code
 * not found, or nothing. Enter looks for a product in a fixed order and leaves the count and
 * quantity rules to pick; a scan takes the same path with no product highlighted or listed. A
 * scale label carries its own quantity, so it is answered without pick. Asking changes nothing in
 * the reader: the caller has to carry out the answer.
 */
#include "minimarket/presentation/counter/counter_entry.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <utility>

namespace {

CounterEntry refusal(QString message) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::refuse;
    entry.message = std::move(message);
    return entry;
}

CounterEntry notFound(QString code) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::codeNotFound;
    entry.code = std::move(code);
    return entry;
}

CounterEntry adding(Product product, std::optional<std::int64_t> quantity, bool usesUpText) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::add;
    entry.product = std::move(product);
    entry.quantity = quantity;
    entry.usesUpText = usesUpText;
    return entry;
}

} // namespace

CounterEntryReader::CounterEntryReader(ProductList catalogue, ScaleLabelLayout scaleLayout)
    : _catalogue(std::move(catalogue))
    , _scaleLayout(scaleLayout) {}

CounterEntry CounterEntryReader::pick(const QString& text, const Product& product) const {
    const CountedText typed = splitTypedCount(text);
    if (typed.refused) {
        return refusal(countLimitText());
    }
    if (!typed.count) {
        // A standard product adds one unit; a weighed one asks for its weight.
        return adding(product, product.type() == ProductType::weighed ? std::nullopt : std::optional(1),
                      false);
    }
    // A count means units, so "3*" before a product sold by weight is refused rather than read as
    // 3 g or 3 kg.
    if (product.type() == ProductType::weighed) {
        return refusal(QStringLiteral("%1 se vende por kilo: se pesa, sin *.").arg(product.name()));
    }
    return adding(product, typed.count, true);
}

CounterEntry CounterEntryReader::enter(const QString& text, const std::optional<Product>& highlighted,
                                       const std::optional<Product>& onlyListed) const {
    const CountedText typed = splitTypedCount(text);
    const QString code = typed.rest.trimmed();
    std::optional<Product> product = highlighted;
    // The exact code is tried before the label, so a product whose code also reads as a scale
    // label is still found by its code.
    if (!product && !code.isEmpty()) {
        product = _withCode(code);
        if (!product) {
            if (std::optional<CounterEntry> label = _scaleLabel(code, typed)) {
                return *label;
            }
            product = onlyListed;
        }
    }
    if (!product) {
        // With no code left in the text, only a refused count is worth telling; otherwise the
        // answer stays at none.
        return code.isEmpty() ? (typed.refused ? refusal(countLimitText()) : CounterEntry()) : notFound(code);
    }
    CounterEntry entry = pick(text, *product);
    // Without a count pick leaves the text in place, as for a tap. Here the text was entered, so
    // any add uses it up, even a weighed product still without a quantity, while a refusal keeps
    // it.
    entry.usesUpText = entry.action == CounterEntry::Action::add;
    return entry;
}

CounterEntry CounterEntryReader::scan(const QString& code) const {
    return enter(code.trimmed(), std::nullopt, std::nullopt);
}

std::optional<Product> CounterEntryReader::_withCode(const QString& code) const {
    for (const Product& product : _catalogue) {
        if (product.code() && product.code()->value() == code) {
            return product;
        }
    }
    return std::nullopt;
}

std::optional<CounterEntry> CounterEntryReader::_scaleLabel(const QString& code,
                                                            const CountedText& typed) const {
    const std::optional<ScaleLabel> label = readScaleLabel(code, _scaleLayout);
    if (!label) {
        return std::nullopt;
    }
    std::optional<Product> product;
    for (const Product& listed : _catalogue) {
        // Only weighed products can match, so a standard product that shares the item code is
        // never added with grams as its units.
        if (listed.type() == ProductType::weighed && listed.code() &&
            listed.code()->value() == label->itemCode) {
            product = listed;
            break;
        }
    }
    if (!product) {
        return refusal(
            QStringLiteral("Etiqueta de balanza: producto %1 no encontrado.").arg(label->itemCode));
    }
    if (typed.refused) {
        return refusal(countLimitText());
    }
    if (typed.count) {
        return refusal(QStringLiteral("%1 se vende por kilo: se pesa, sin *.").arg(product->name()));
    }
    // A weight label already holds grams; the other kind holds a price, turned into grams with the
    // product's sale price in the catalogue.
    const std::optional<std::int64_t> grams = label->kind == ScaleLabelKind::weight
                                                  ? std::optional<std::int64_t>(label->value)
                                                  : gramsForPrice(label->value, product->salePrice().pesos);
    if (!grams || *grams <= 0) {
        return refusal(
            QStringLiteral("La etiqueta de balanza de %1 marca 0 g: pésalo de nuevo.").arg(product->name()));
    }
    return adding(*product, grams, true);
}
