#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"
#include "minimarket/domain/scale_label.h"
#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QString>
#include <cstdint>
#include <optional>

// What the counter is to do with a line typed or scanned at it.
struct CounterEntry {
    enum class Action {
        none,         // nothing to take: the text is empty and nothing is highlighted
        add,          // add `product`
        refuse,       // tell `message` as a failure and leave the text selected, for the next scan to replace
        codeNotFound, // tell that `code` is no product's and leave it selected
    };

    Action action = Action::none;
    std::optional<Product> product;
    // Units, or grams of a weighed product; absent for a weighed product whose weight is still to be asked.
    std::optional<std::int64_t> quantity;
    QString message;
    QString code;
    // Whether the search text has been used up (a count before a "*", a code), so that the field is emptied
    // for the next scan; a product merely tapped leaves the search as it was.
    bool usesUpText = false;

    bool operator==(const CounterEntry&) const = default;
};

// Decides what a line means at the counter: a product's code, a count and a "*" before a code or a search
// ("6*7801610001196"), a scale label, the only product a search leaves listed, or an entry refused with the
// reason. It knows no widget: the screen shows the answer and forwards it to the cart.
class CounterEntryReader {
public:
    CounterEntryReader(ProductList catalogue, ScaleLabelLayout scaleLayout);

    // Enter in the search field: the highlighted product, else the product whose code is the text (after
    // any count), else the weighed product a scale label names, else the only product the search leaves
    // listed, else the code is no product's.
    CounterEntry enter(const QString& text, const std::optional<Product>& highlighted,
                       const std::optional<Product>& onlyListed) const;
    // A code scanned outside the search field (a burst of keys into another field, the camera sheet).
    CounterEntry scan(const QString& code) const;
    // A product tapped in the list or otherwise chosen, with any count typed before a "*" in the text.
    CounterEntry pick(const QString& text, const Product& product) const;

private:
    std::optional<Product> _withCode(const QString& code) const;
    std::optional<CounterEntry> _scaleLabel(const QString& code, const CountedText& typed) const;

    ProductList _catalogue;
    ScaleLabelLayout _scaleLayout;
};
