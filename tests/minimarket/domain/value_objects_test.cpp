/*
 * Checks the small values and calculations that sales and stock rest on: line subtotals, cash
 * rounding, range-checked sums, product codes, typed identifiers, stored enum names, generated
 * UUIDs and error texts. The arithmetic tests share one approach: valid input is compared with a
 * worked result, and refused input with the exact message, which messageOf catches. Several cases
 * sit on the very ends of the 64-bit range, where one step more must be refused.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/domain/value_objects.h"

#include <QRegularExpression>
#include <QSet>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();

// Runs the function and gives back the text of the InvalidArgument it throws. A call that throws
// nothing yields a marker text, so the comparison fails and shows why; an exception of another
// type is not caught here and fails the test by itself.
template <typename Function> std::string messageOf(Function&& function) {
    try {
        function();
    } catch (const InvalidArgument& error) {
        return error.what();
    }
    return "<no error>";
}

struct SubtotalCase {
    ProductType type;
    std::int64_t quantity;
    std::int64_t price;
    std::int64_t expected;
};

TEST(LineSubtotal, StandardMultipliesAndWeighedRoundsHalfUpPerKilogram) {
    // A weighed quantity is in grams and the price is per kilogram, so the product is divided by
    // 1000 and a half goes up: 250 x 1990 / 1000 = 497.5 gives 498, while 1 x 499 / 1000 = 0.499
    // gives 0. A standard product is a plain multiplication.
    const SubtotalCase cases[] = {
        {ProductType::standard, 3, 1190, 3570},   {ProductType::standard, 1, 0, 0},
        {ProductType::weighed, 250, 1990, 498},   {ProductType::weighed, 333, 1000, 333},
        {ProductType::weighed, 1250, 3990, 4988}, {ProductType::weighed, 1500, 1001, 1502},
        {ProductType::weighed, 1, 499, 0},        {ProductType::weighed, 1, 500, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculateLineSubtotalPesos(c.type, c.quantity, c.price), c.expected)
            << storedName(c.type) << " " << c.quantity << " at " << c.price;
    }
}

TEST(LineSubtotal, RefusesNegativePriceBeforeBadQuantity) {
    // Both arguments are wrong here, and the message shows that the price is looked at first.
    EXPECT_EQ(messageOf([] { calculateLineSubtotalPesos(ProductType::standard, 0, -1); }),
              "Price cannot be negative");
    EXPECT_EQ(messageOf([] { calculateLineSubtotalPesos(ProductType::weighed, 0, 100); }),
              "Quantity must be positive");
    EXPECT_EQ(messageOf([] { calculateLineSubtotalPesos(ProductType::standard, -3, 100); }),
              "Quantity must be positive");
}

TEST(CashRounding, RoundsToTenWithFiveGoingDown) {
    // Only the last digit matters: 1 to 5 go down and 6 to 9 go up, so 1235 becomes 1230 and 1236
    // becomes 1240.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0}, {5, 0}, {6, 10}, {1230, 1230}, {1231, 1230}, {1235, 1230}, {1236, 1240}, {1239, 1240}};
    for (const auto& [total, expected] : cases) {
        EXPECT_EQ(cashRoundedTotal(total), expected) << total;
    }
    EXPECT_EQ(messageOf([] { cashRoundedTotal(-1); }), "Total cannot be negative");
}

TEST(MoneyArithmetic, SubtractionRefusesNegativeResult) {
    EXPECT_EQ((Money{1000} - Money{400}).pesos, 600);
    EXPECT_EQ((Money{400} - Money{400}).pesos, 0);
    EXPECT_EQ(messageOf([] { (void)(Money{400} - Money{401}); }), "Money cannot be negative");
    // Taking away -1 would pass the top of the range, so the refusal names the range and not the
    // sign.
    EXPECT_EQ(messageOf([] { (void)(Money{max64} - Money{-1}); }), "Amount is out of range");
}

// Sums and differences land exactly on the ends of the 64-bit range, and one step beyond is refused
// rather than wrapped around.
TEST(CheckedArithmetic, SumsAndDifferencesBeyond64BitsAreRefused) {
    // The function pointer lets one table drive four functions of the same shape. A case has
    // either a result or, with the result empty, the refusal text that is expected.
    struct Case {
        const char* name;
        std::int64_t (*operation)(std::int64_t, std::int64_t);
        std::int64_t a;
        std::int64_t b;
        std::optional<std::int64_t> result;
        const char* refusal;
    };
    // Unlike the subtraction of Money, these functions accept a negative result: 1230 - 1235 gives
    // -5. Pesos and quantities differ in the text of their refusal. 0 - min64 is refused because
    // the range reaches one further below zero than above it.
    const Case cases[] = {
        {"addPesos", addPesos, 1990, 10, 2000, nullptr},
        {"addPesos", addPesos, max64 - 1, 1, max64, nullptr},
        {"addPesos", addPesos, max64, 1, std::nullopt, "Amount is out of range"},
        {"addPesos", addPesos, 5'000'000'000'000'000'000, 5'000'000'000'000'000'000, std::nullopt,
         "Amount is out of range"},
        {"addPesos", addPesos, min64, -1, std::nullopt, "Amount is out of range"},
        {"subtractPesos", subtractPesos, 1230, 1235, -5, nullptr},
        {"subtractPesos", subtractPesos, min64 + 1, 1, min64, nullptr},
        {"subtractPesos", subtractPesos, min64, 1, std::nullopt, "Amount is out of range"},
        {"subtractPesos", subtractPesos, 0, min64, std::nullopt, "Amount is out of range"},
        {"addQuantities", addQuantities, 3, -5, -2, nullptr},
        {"addQuantities", addQuantities, max64, 1, std::nullopt, "Quantity is out of range"},
        {"subtractQuantities", subtractQuantities, 5, 6, -1, nullptr},
        {"subtractQuantities", subtractQuantities, min64, 1, std::nullopt, "Quantity is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "(" << c.a << ", " << c.b << ")");
        if (c.result) {
            EXPECT_EQ(c.operation(c.a, c.b), *c.result);
        } else {
            EXPECT_EQ(messageOf([&] { c.operation(c.a, c.b); }), c.refusal);
        }
    }
}

TEST(CheckedArithmetic, SubtotalsAndCashRoundingBeyond64BitsAreRefused) {
    // A 13-digit bar code taken as kilograms: 7 802 800 123 456 000 g at 1 990 per kilogram.
    EXPECT_EQ(
        messageOf([] { calculateLineSubtotalPesos(ProductType::weighed, 7'802'800'123'456'000, 1990); }),
        "Amount is out of range");
    // max64 / 2 + 1 is 2^62, and twice that is 2^63, exactly one more than max64.
    EXPECT_EQ(messageOf([] { calculateLineSubtotalPesos(ProductType::standard, 2, max64 / 2 + 1); }),
              "Amount is out of range");
    // The product fits, but the half peso added for the rounding does not.
    EXPECT_EQ(messageOf([] { calculateLineSubtotalPesos(ProductType::weighed, 1, max64); }),
              "Amount is out of range");
    // A standard line has no rounding step, so a subtotal of exactly max64 is still accepted,
    // unlike the weighed line above.
    EXPECT_EQ(calculateLineSubtotalPesos(ProductType::standard, 1, max64), max64);
    EXPECT_EQ(calculateLineSubtotalPesos(ProductType::weighed, 1'000'000, 999'999'999), 999'999'999'000);

    // 9 223 372 036 854 775 807 ends in 7 and would round up past the range; ...805 rounds down.
    EXPECT_EQ(messageOf([] { cashRoundedTotal(max64); }), "Amount is out of range");
    EXPECT_EQ(cashRoundedTotal(max64 - 2), max64 - 7);
}

TEST(ProductCodeValue, TrimsAndComparesCaseSensitively) {
    EXPECT_EQ(ProductCode("  ABC \t").value(), "ABC");
    EXPECT_EQ(ProductCode(" ABC"), ProductCode("ABC"));
    EXPECT_NE(ProductCode("abc"), ProductCode("ABC"));
    // Codes that compare equal must also hash equal, or a hashed container would miss one written
    // with spaces around it.
    EXPECT_EQ(std::hash<ProductCode>{}(ProductCode(" X1 ")), std::hash<ProductCode>{}(ProductCode("X1")));
    // The check comes after the trimming, so a code of spaces alone counts as empty.
    EXPECT_EQ(messageOf([] { ProductCode("   "); }), "Product code cannot be empty");
    EXPECT_EQ(messageOf([] { ProductCode(""); }), "Product code cannot be empty");
}

TEST(Identifiers, EqualByTextAndDistinctByType) {
    EXPECT_EQ(ProductId("a"), ProductId("a"));
    EXPECT_NE(ProductId("a"), ProductId("b"));
    EXPECT_EQ(SaleId("a"), SaleId("a"));
    // Checked while compiling: if one kind of identifier could be converted to or compared with
    // the other, the build would stop here instead of a test failing.
    static_assert(!std::is_convertible_v<ProductId, SaleId> &&
                  !std::equality_comparable_with<ProductId, SaleId>);
}

// Compares each name with a spelled-out text as well as reading it back. A round trip alone would
// still pass if a name changed in both directions at once, although texts stored earlier could
// then no longer be read.
template <typename Enum>
void expectNamesRoundTrip(std::initializer_list<std::pair<Enum, const char*>> names) {
    for (const auto& [value, name] : names) {
        EXPECT_EQ(storedName(value), name);
        EXPECT_EQ(enumFromStoredName<Enum>(name), value);
    }
}

TEST(StoredNames, EveryValueRoundTripsAndUnknownNamesFail) {
    expectNamesRoundTrip<ProductType>(
        {{ProductType::standard, "standard"}, {ProductType::weighed, "weighed"}});
    expectNamesRoundTrip<StockUnit>({{StockUnit::unit, "unit"}, {StockUnit::gram, "gram"}});
    expectNamesRoundTrip<PaymentMethod>({{PaymentMethod::cash, "cash"},
                                         {PaymentMethod::card, "card"},
                                         {PaymentMethod::transfer, "transfer"}});
    expectNamesRoundTrip<CancellationStockMode>(
        {{CancellationStockMode::restored, "restored"}, {CancellationStockMode::kept, "kept"}});
    expectNamesRoundTrip<SaleLineKind>(
        {{SaleLineKind::product, "product"}, {SaleLineKind::custom, "custom"}});
    expectNamesRoundTrip<StockMovementReason>({{StockMovementReason::sale, "sale"},
                                               {StockMovementReason::saleCancellation, "saleCancellation"},
                                               {StockMovementReason::replenishment, "replenishment"},
                                               {StockMovementReason::correction, "correction"},
                                               {StockMovementReason::spoilage, "spoilage"},
                                               {StockMovementReason::other, "other"}});

    // Names are matched exactly: a different case, an unknown word and an empty text are refused
    // instead of falling back to some default value.
    EXPECT_THROW(enumFromStoredName<ProductType>("Standard"), InvalidArgument);
    EXPECT_THROW(enumFromStoredName<PaymentMethod>("cheque"), InvalidArgument);
    EXPECT_THROW(enumFromStoredName<StockMovementReason>(""), InvalidArgument);
}

TEST(UuidGeneration, GivesLowerCaseVersion4Variant1Texts) {
    IdGenerator generator;
    // The third group must begin with the version digit 4, and the fourth with 8, 9, a or b, the
    // four digits whose top two bits are the variant 10.
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString uuid = generator.newUuid();
        ASSERT_TRUE(form.match(uuid).hasMatch()) << uuid.toStdString();
        seen.insert(uuid);
    }
    // A set keeps one copy of equal texts, so a size of 1000 means that no UUID came twice.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(UuidGeneration, DrawsEveryOtherDigitFromTheGivenSource) {
    // Over many draws every free digit takes all sixteen values, and the variant digit exactly four:
    // the version and variant bits are set without clobbering their neighbours.
    QRandomGenerator seeded(2026);
    IdGenerator generator(seeded);
    // One set for each place in the text, 32 hexadecimal digits and 4 hyphens, gathering the
    // characters seen there.
    std::array<QSet<QChar>, 36> digits;
    for (int i = 0; i < 2000; ++i) {
        const QString uuid = generator.newUuid();
        for (int position = 0; position < 36; ++position) {
            digits[static_cast<std::size_t>(position)].insert(uuid.at(position));
        }
    }
    for (int position = 0; position < 36; ++position) {
        const auto& seen = digits[static_cast<std::size_t>(position)];
        if (position == 8 || position == 13 || position == 18 || position == 23) {
            EXPECT_EQ(seen, QSet<QChar>{QLatin1Char('-')});
        } else if (position == 14) {
            EXPECT_EQ(seen, QSet<QChar>{QLatin1Char('4')});
        } else if (position == 19) {
            EXPECT_EQ(seen.size(), 4);
        } else {
            EXPECT_EQ(seen.size(), 16) << "position " << position;
        }
    }

    QRandomGenerator first(7);
    QRandomGenerator second(7);
    // Equal seeds must give equal texts, which shows that the digits come from the given source
    // and nothing else.
    EXPECT_EQ(IdGenerator(first).newUuid(), IdGenerator(second).newUuid());
}

TEST(ErrorTexts, InvalidArgumentsArePrefixedAndOthersKeepTheirText) {
    EXPECT_EQ(errorText(InvalidArgument("Price cannot be negative")),
              "Invalid argument(s): Price cannot be negative");
    EXPECT_EQ(errorText(StateError("Sale update failed for x")), "Sale update failed for x");
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("disk I/O error"))), "disk I/O error");
    // A thrown value that is not a std::exception carries no message to read, so a fixed text
    // stands in for it.
    EXPECT_EQ(errorText(std::make_exception_ptr(42)), "Unknown error");
}

} // namespace
