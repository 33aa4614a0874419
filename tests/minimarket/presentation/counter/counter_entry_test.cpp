/*
 * Checks how CounterEntryReader turns typed text, a tapped product or a scanned code into a
 * CounterEntry: add a product, refuse with a message, or report a code as not found. Small
 * builders make the products and the expected entries, and expectEntry compares an actual entry
 * with an expected one field by field. The tests of enter and pick run through tables of cases;
 * those of scan and price labels call expectEntry directly. All but the price label test share one
 * constant reader.
 */
#include "minimarket/presentation/counter/counter_entry.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The stock unit follows from the type, so a quantity counts grams for a weighed product and units
// otherwise. The price of a weighed product is per kilogram.
Product product(const QString& name, std::optional<QString> code, ProductType type, std::int64_t price) {
    ProductFields fields = productFields(name);
    if (code) {
        fields.code = ProductCode(*code);
    }
    fields.type = type;
    fields.stockUnit = type == ProductType::weighed ? StockUnit::gram : StockUnit::unit;
    fields.salePrice = Money{price};
    return Product(fields);
}

const Product milk = product("Leche", "7801610001196", ProductType::standard, 990);
const Product bread = product("Pan", "00123", ProductType::weighed, 2000);
const Product avocado = product("Palta Hass", "04046", ProductType::weighed, 5990);
// Without a code, this product can only be reached as the highlighted, the only listed or the
// picked one.
const Product rice = product("Arroz", std::nullopt, ProductType::standard, 1390);
// A product whose own code reads as a scale label is that product, never a label.
const Product giftBox = product("Caja de regalo", "2099999012505", ProductType::standard, 3000);

// Namespace-scope objects of one file are initialised in the order they are defined, so the reader
// must stay below the products it copies into its list.
const CounterEntryReader reader(ProductList({milk, bread, avocado, rice, giftBox}), ScaleLabelLayout());

// An empty quantity means the weight is still to be asked for. For a label the quantity is in
// grams: 2004046012506 holds code 04046 and 01250, hence 1250.
CounterEntry adds(const Product& what, std::optional<std::int64_t> quantity, bool usesUpText = true) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::add;
    entry.product = what;
    entry.quantity = quantity;
    entry.usesUpText = usesUpText;
    return entry;
}

// Leaves usesUpText at CounterEntry's default, which expectEntry then compares as well. The
// message is decoded as UTF-8 because some refusals carry accents.
CounterEntry refuses(const char* message) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::refuse;
    entry.message = QString::fromUtf8(message);
    return entry;
}

CounterEntry notFound(const char* code) {
    CounterEntry entry;
    entry.action = CounterEntry::Action::codeNotFound;
    entry.code = QString::fromLatin1(code);
    return entry;
}

const char* const countRefusal = "Con * se agregan de 1 a 999 unidades de una vez.";

// Products are compared by id alone, so a difference in their other fields goes unnoticed. A
// missing product becomes a null QString instead of being dereferenced. EXPECT rather than ASSERT
// lets one run report every field that differs.
void expectEntry(const CounterEntry& actual, const CounterEntry& expected) {
    EXPECT_EQ(actual.action, expected.action);
    EXPECT_EQ(actual.product ? actual.product->id().value() : QString(),
              expected.product ? expected.product->id().value() : QString());
    EXPECT_EQ(actual.quantity, expected.quantity);
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.usesUpText, expected.usesUpText);
}

// The count's range is checked before the rest of the text is resolved: 0* before the avocado
// label gives the count refusal, while 2* before it gets as far as the refusal for weighed
// products.
TEST(CounterEntryReader, EnterReadsCodesCountsLabelsAndTheOnlyMatch) {
    struct Case {
        const char* text;
        std::optional<Product> highlighted;
        // Used when the text is not itself a code, as with "arr"; a count before it still applies,
        // so "4*arr" adds four.
        std::optional<Product> onlyListed;
        CounterEntry expected;
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt, CounterEntry()},
        {"  ", std::nullopt, std::nullopt, CounterEntry()},
        {"7801610001196", std::nullopt, std::nullopt, adds(milk, 1)},
        {" 7801610001196 ", std::nullopt, std::nullopt, adds(milk, 1)},
        {"6*7801610001196", std::nullopt, std::nullopt, adds(milk, 6)},
        {"0*7801610001196", std::nullopt, std::nullopt, refuses(countRefusal)},
        {"1000*7801610001196", std::nullopt, std::nullopt, refuses(countRefusal)},
        {"0*", std::nullopt, std::nullopt, refuses(countRefusal)},
        // A weighed product asks for its weight, and takes no count.
        {"00123", std::nullopt, std::nullopt, adds(bread, std::nullopt)},
        {"3*00123", std::nullopt, std::nullopt, refuses("Pan se vende por kilo: se pesa, sin *.")},
        // The highlighted product comes before the code typed.
        {"7801610001196", rice, std::nullopt, adds(rice, 1)},
        {"2*arr", rice, std::nullopt, adds(rice, 2)},
        // The only product a search leaves listed.
        {"arr", std::nullopt, rice, adds(rice, 1)},
        {"4*arr", std::nullopt, rice, adds(rice, 4)},
        {"99999999999997", std::nullopt, std::nullopt, notFound("99999999999997")},
        {"5*99999999999997", std::nullopt, std::nullopt, notFound("99999999999997")},
        // Scale labels: weight in grams, the product's own code first, refusals that say why.
        {"2004046012506", std::nullopt, std::nullopt, adds(avocado, 1250)},
        {"2099999012505", std::nullopt, std::nullopt, adds(giftBox, 1)},
        {"2012345007505", std::nullopt, std::nullopt,
         refuses("Etiqueta de balanza: producto 12345 no encontrado.")},
        {"2104046000005", std::nullopt, std::nullopt,
         refuses("La etiqueta de balanza de Palta Hass marca 0 g: pésalo de nuevo.")},
        {"2*2004046012506", std::nullopt, std::nullopt,
         refuses("Palta Hass se vende por kilo: se pesa, sin *.")},
        {"0*2004046012506", std::nullopt, std::nullopt, refuses(countRefusal)},
        {"2004046012507", std::nullopt, std::nullopt, notFound("2004046012507")}, // wrong check digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectEntry(reader.enter(QString::fromLatin1(c.text), c.highlighted, c.onlyListed), c.expected);
    }
}

// Only the count is read from the text, since the product is already chosen: "3*arr" adds three
// and uses the text up, while "arr" adds one and leaves it.
TEST(CounterEntryReader, APickedProductTakesTheCountTypedBeforeIt) {
    struct Case {
        const char* text;
        Product picked;
        CounterEntry expected;
    };
    const Case cases[] = {
        // A tap leaves a search as it was; a count is used up.
        {"arr", rice, adds(rice, 1, false)},
        {"", avocado, adds(avocado, std::nullopt, false)},
        {"3*", rice, adds(rice, 3)},
        {"3*arr", rice, adds(rice, 3)},
        {"0*arr", rice, refuses(countRefusal)},
        {"2*pal", avocado, refuses("Palta Hass se vende por kilo: se pesa, sin *.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectEntry(reader.pick(QString::fromLatin1(c.text), c.picked), c.expected);
    }
}

TEST(CounterEntryReader, AScanIsACodeOrALabelAndNeverASearch) {
    expectEntry(reader.scan("7801610001196"), adds(milk, 1));
    expectEntry(reader.scan("2004046012506"), adds(avocado, 1250));
    // Would match "Arroz" as a search: a scan is a code, and no product has it.
    expectEntry(reader.scan("Arr"), notFound("Arr"));
}

// The label 2204046014955 holds code 04046 and price 01495. At 5990 per kilogram, 1495 * 1000 /
// 5990 is about 249.6, which must round to 250 grams; cutting off the fraction would give 249.
TEST(CounterEntryReader, APriceLabelBuysTheGramsItsPriceIsWorth) {
    ScaleLabelLayout layout;
    layout.kind = ScaleLabelKind::price;
    const CounterEntryReader priced(ProductList({avocado}), layout);
    expectEntry(priced.enter("2204046014955", std::nullopt, std::nullopt), adds(avocado, 250));
}

} // namespace
