/*
 * Checks that a new product is validated, normalized and stored as a whole, or not at all. Each
 * test starts from a small valid input, changes the fields it cares about, calls the use case, and
 * then compares both the returned product and the rows read back. Direct SQL is used where the
 * test has to see null codes or the order of category links.
 */
#include "minimarket/application/use_cases/create_product.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

// A valid, untracked product with no categories, so a test sets just what it examines and a
// refusal can be traced to that change.
CreateProductInput productNamed(const QString& name, std::optional<QString> code = std::nullopt) {
    return {.name = name,
            .code = std::move(code),
            .productType = ProductType::standard,
            .salePricePesos = 1000,
            .stockTracking = false,
            .initialStock = std::nullopt,
            .stockThreshold = std::nullopt,
            .categoryIds = {}};
}

class CreateProductTest : public ::testing::Test {
protected:
    // Reads the links ordered by rowid, which here follows the order of insertion, so a test can
    // tell whether the given category order was kept.
    std::vector<QString> linkedCategories(const Product& product) {
        SQLite::Statement read(
            db.connection(),
            "SELECT category_id FROM product_categories WHERE product_id = ? ORDER BY rowid");
        read.bind(1, product.id().value().toStdString());
        std::vector<QString> ids;
        while (read.executeStep()) {
            ids.push_back(QString::fromStdString(read.getColumn(0).getString()));
        }
        return ids;
    }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    CreateProduct createProduct{db.unitOfWork(), IdGenerator(), Clock()};
};

TEST_F(CreateProductTest, CodesAreTrimmedAndUniqueAmongActiveProductsCaseSensitively) {
    const Product first = createProduct.call(productNamed("Leche", "  ABC  "));
    EXPECT_EQ(first.code()->value(), "ABC");
    // Looked up by the trimmed code: had the spaces been stored, nothing would be found.
    EXPECT_EQ(db.products()->findActiveByCode(ProductCode("ABC"))->id(), first.id());

    try {
        createProduct.call(productNamed("Otra leche", "ABC"));
        ADD_FAILURE() << "duplicate accepted";
    } catch (const DuplicateProductCodeException& error) {
        EXPECT_EQ(error.code(), "ABC");
        EXPECT_STREQ(error.what(), "Product code already exists: ABC");
    }
    // Codes differing only in case are two codes, unlike category names. The store ends with two
    // products, since the exact repeat was refused.
    EXPECT_NO_THROW(createProduct.call(productNamed("Leche chica", "abc")));
    EXPECT_EQ(rowCount(db, "products"), 2);
}

TEST_F(CreateProductTest, AnArchivedProductsCodeCanBeReused) {
    seedProduct(db, ProductSeed("Viejo").code("780123").archived());

    const Product product = createProduct.call(productNamed("Nuevo", "780123"));

    // Both products now hold the code, and the lookup must return the active one.
    EXPECT_EQ(db.products()->findActiveByCode(ProductCode("780123"))->id(), product.id());
}

TEST_F(CreateProductTest, BlankOrAbsentCodesMeanNoCode) {
    for (const std::optional<QString>& code :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("   "),
          std::optional<QString>("   ")}) {
        // Four products without a code are accepted one after another, so a missing code never
        // counts as a duplicate.
        EXPECT_FALSE(createProduct.call(productNamed("Sin código", code)).code().has_value());
    }
    // Counts nulls in the table itself, because a code stored as an empty text would not be
    // matched by IS NULL.
    SQLite::Statement read(db.connection(), "SELECT COUNT(*) FROM products WHERE code IS NULL");
    read.executeStep();
    EXPECT_EQ(read.getColumn(0).getInt(), 4);
}

TEST_F(CreateProductTest, StoresWhatItWasGiven) {
    const QString dairy = seedCategory(db, "Lácteos");
    const QString deli = seedCategory(db, "Fiambrería");
    CreateProductInput input = productNamed("  Queso mantecoso  ", "QM");
    input.productType = ProductType::weighed;
    input.salePricePesos = 3990;
    input.stockTracking = true;
    input.initialStock = 1500;
    input.stockThreshold = 500;
    // The reverse of the order in which the categories were created, so the check on the links
    // cannot pass by sorting on creation.
    input.categoryIds = {deli, dairy};

    const Product product = createProduct.call(input);

    EXPECT_EQ(product.name(), "Queso mantecoso");
    // The unit is not part of the input; it follows from the weighed type.
    EXPECT_EQ(product.stockUnit(), StockUnit::gram);
    // Both timestamps of a new product are the same moment.
    EXPECT_EQ(product.createdAt(), product.updatedAt());
    const Product stored = *db.products()->getActiveById(product.id());
    EXPECT_EQ(stored.name(), "Queso mantecoso");
    EXPECT_EQ(stored.type(), ProductType::weighed);
    EXPECT_EQ(stored.stockUnit(), StockUnit::gram);
    EXPECT_EQ(stored.salePrice().pesos, 3990);
    EXPECT_TRUE(stored.stockTracking());
    EXPECT_EQ(stored.stockOnHand(), 1500);
    EXPECT_EQ(stored.stockThreshold(), 500);
    EXPECT_FALSE(stored.archived());
    EXPECT_EQ(linkedCategories(product), (std::vector<QString>{deli, dairy}));
    // The movement history starts with the first sale or adjustment.
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
}

TEST_F(CreateProductTest, StockFiguresFollowTheTrackingFlag) {
    struct Case {
        bool tracking;
        std::optional<std::int64_t> initialStock;
        std::optional<std::int64_t> threshold;
        std::string failure; // empty when stored
        std::optional<std::int64_t> storedStock;
        std::optional<std::int64_t> storedThreshold;
    };
    // Without tracking, the given 5 and 3 are dropped and stored as null. With tracking, stock is
    // required but may be 0 or even negative, as in -4, while a threshold may be absent but not
    // negative.
    const Case cases[] = {
        {false, 5, 3, "", std::nullopt, std::nullopt},
        {true, 0, std::nullopt, "", 0, std::nullopt},
        {true, -4, 2, "", -4, 2},
        {true, std::nullopt, 3, "Invalid argument(s): Stock-tracked products need stock on hand",
         std::nullopt, std::nullopt},
        {true, 5, -1, "Invalid argument(s): Stock threshold cannot be negative", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // In the trace, 999 marks a figure that is absent.
        SCOPED_TRACE(testing::Message() << c.tracking << " " << c.initialStock.value_or(999) << " "
                                        << c.threshold.value_or(999));
        CreateProductInput input = productNamed("Producto");
        input.stockTracking = c.tracking;
        input.initialStock = c.initialStock;
        input.stockThreshold = c.threshold;
        // Accepted cases leave their product in the shared store, so a refusal is compared with
        // the count just before it.
        const auto productsBefore = rowCount(db, "products");
        if (!c.failure.empty()) {
            try {
                createProduct.call(input);
                ADD_FAILURE() << "no failure";
            } catch (const std::exception& error) {
                EXPECT_EQ(errorText(error).toStdString(), c.failure);
            }
            EXPECT_EQ(rowCount(db, "products"), productsBefore);
            continue;
        }
        // Rereads the product by its new id, so the figures compared are the stored ones.
        const Product stored = *db.products()->getActiveById(createProduct.call(input).id());
        EXPECT_EQ(stored.stockTracking(), c.tracking);
        EXPECT_EQ(stored.stockOnHand(), c.storedStock);
        EXPECT_EQ(stored.stockThreshold(), c.storedThreshold);
    }
}

TEST_F(CreateProductTest, ADuplicateCodeIsReportedBeforeABlankName) {
    createProduct.call(productNamed("Leche", "ABC"));

    // This input breaks two rules at once, and the exception type shows which check comes first.
    // With a free code, the same blank name reaches its own error below.
    EXPECT_THROW(createProduct.call(productNamed("   ", "ABC")), DuplicateProductCodeException);
    try {
        createProduct.call(productNamed("   ", "XYZ"));
        ADD_FAILURE() << "blank name accepted";
    } catch (const InvalidArgument& error) {
        EXPECT_STREQ(error.what(), "Product name is required");
    }
    EXPECT_EQ(rowCount(db, "products"), 1);
}

TEST_F(CreateProductTest, AStoreRefusalLeavesNoProductBehind) {
    const QString category = seedCategory(db, "Bebidas");
    CreateProductInput unknownCategory = productNamed("Jugo", "J1");
    // The valid category comes first, so a link could already be written when the unknown one
    // fails. The whole creation has to be undone, including that link and the product.
    unknownCategory.categoryIds = {category, "no-such-category"};
    CreateProductInput repeatedCategory = productNamed("Jugo", "J1");
    repeatedCategory.categoryIds = {category, category};
    CreateProductInput negativePrice = productNamed("Jugo", "J1");
    negativePrice.salePricePesos = -1;

    // All three inputs share the code J1. Any exception will do here; what matters is that both
    // tables are empty afterwards.
    for (const CreateProductInput& input : {unknownCategory, repeatedCategory, negativePrice}) {
        EXPECT_ANY_THROW(createProduct.call(input));
    }

    EXPECT_EQ(rowCount(db, "products"), 0);
    EXPECT_EQ(rowCount(db, "product_categories"), 0);
}

} // namespace
