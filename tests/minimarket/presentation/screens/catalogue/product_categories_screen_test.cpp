/*
 * Works the product categories screen through its buttons and dialogs, and compares the list on
 * screen with what the store holds. The fixture reaches the screen by way of the inventory list
 * and waits for the seven categories of an onboarded store. Its helpers then find rows by name,
 * click the edit and delete areas that the list's delegate lays out, and answer the name dialog.
 * Results arrive through the event loop, so a check that follows an action first waits with
 * eventually().
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/product_categories_screen.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "screens/components/confirm_dialog.h"
#include "screens/settings/name_dialog.h"
#include "screens/settings/simple_list_delegate.h"
#include "shell/notices.h"
#include "support/store_test_data.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ProductCategoriesScreenTest : public ::testing::Test {
protected:
    // Waits for the rows as well as for the screen, because the counts in the tests start from
    // these seven: 8 after an addition, 6 after a removal. A fatal failure here keeps the test
    // body from running.
    void SetUp() override {
        openScreen<MinimarketProductListScreen>(shell);
        // Opened from the inventory's title bar.
        QTest::mouseClick(shell.find<QToolButton>("productCategoriesButton"), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return shell.current()->objectName() == "productCategoriesScreen"; }));
        list = shell.find<QListView>("itemList");
        ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 7; }));
    }

    std::vector<QString> shownNames() const {
        std::vector<QString> names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            names.push_back(list->model()->index(row, 0).data().toString());
        }
        return names;
    }

    // A name that is not listed gives the row count, not -1, because std::find then returns end():
    // among 7 rows the answer is 7. The tests compare with rowCount() to learn whether a name is
    // shown.
    int rowOf(const QString& name) const {
        const std::vector<QString> names = shownNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // Types the name into the dialog that opened and accepts it.
    void answerName(const QString& name) {
        NameDialog* dialog = nullptr;
        // Looks the dialog up again on each poll, as it may not exist yet right after the click. A
        // fatal failure leaves just this helper; the calling test runs on.
        ASSERT_TRUE(eventually([&] {
            dialog = shell.window->findChild<NameDialog*>("nameDialog");
            return dialog != nullptr && dialog->isVisible();
        }));
        // Clears the field first, so the typed name replaces the old one on a rename instead of
        // being added to it.
        retype(dialog->findChild<QLineEdit*>("nameField"), name);
        QTest::keyClick(dialog->findChild<QLineEdit*>("nameField"), Qt::Key_Return);
        QTest::qWait(30);
    }

    // The row buttons are no widgets that could be found by name: the delegate works out their
    // rectangles from the row's, and the click goes to the viewport, which is where a list view
    // receives its mouse events. The name must be listed, or the index points at no row.
    void clickRowButton(const QString& name, bool remove) {
        const QModelIndex index = list->model()->index(rowOf(name), 0);
        auto* delegate = qobject_cast<SimpleListDelegate*>(list->itemDelegate());
        const QRect row = list->visualRect(index);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {},
            (remove ? delegate->deleteButtonRect(row) : delegate->editButtonRect(row)).center());
    }

    // Reads the store directly, so a change that reached just the list on screen would be noticed.
    std::vector<QString> storedNames() {
        std::vector<QString> names;
        for (const Category& category : shell.store().categories()->listAll()) {
            names.push_back(category.name());
        }
        return names;
    }

    ShellFixture shell{ShellFixture::Store::onboarded};
    // Borrowed from the window's widgets and set in SetUp; valid as long as the screen is open.
    QListView* list = nullptr;
};

TEST_F(ProductCategoriesScreenTest, AddsRenamesAndRefusesANameTakenInOtherLetters) {
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Categorías de productos");
    auto* add = shell.find<QPushButton>("addButton");
    EXPECT_EQ(add->toolTip(), "Agregar categoría");
    EXPECT_EQ(add->accessibleName(), "Agregar categoría");
    const std::size_t before = storedNames().size();

    QTest::mouseClick(add, Qt::LeftButton);
    answerName("  Congelados ");
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 8; }));
    EXPECT_EQ(storedNames().size(), before + 1);
    // Found without the spaces it was typed with, two before and one after, so the name is trimmed
    // on the way in.
    EXPECT_NE(rowOf("Congelados"), list->model()->rowCount());
    // The product form offers it at once.
    const std::vector<Category>& offered = shell.registry->get<MinimarketProductController>().categories();
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [](const Category& category) { return category.name() == "Congelados"; }));

    // Case does not make a name new: CONGELADOS clashes with Congelados, the notice quotes the
    // existing spelling, and nothing is stored.
    QTest::mouseClick(add, Qt::LeftButton);
    answerName("CONGELADOS");
    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(), "Ya hay una categoría \"Congelados\": usa otro nombre.");
    EXPECT_EQ(storedNames().size(), before + 1);

    clickRowButton("Congelados", false);
    answerName("Congelados y helados");
    // Waits for the new name because the row count cannot signal a rename: it is 8 before and
    // after.
    ASSERT_TRUE(eventually([&] { return rowOf("Congelados y helados") < list->model()->rowCount(); }));
    EXPECT_EQ(list->model()->rowCount(), 8);
}

TEST_F(ProductCategoriesScreenTest, RemovesOnlyACategoryNoProductUsesAndOtherwiseSaysHowManyDo) {
    const std::vector<Category>& categories = shell.registry->get<MinimarketProductController>().categories();
    // Copies, not references: categories() hands out the controller's own list, which may change
    // once a category is removed, while the names are still needed afterwards.
    const Category used = categories[0];
    const Category unused = categories[1];
    // Two products share the category, which is where the 2 in the refusal comes from.
    for (const char* name : {"Leche", "Yogur"}) {
        const Product product = seedProduct(shell.store(), ProductSeed(name));
        shell.store().categories()->assignToProduct({used.id()}, product.id());
    }

    // The dialog is expected for a category in use as well: the refusal comes after the
    // confirmation, not in place of it.
    const auto confirmRemoval = [&](const QString& name) {
        clickRowButton(name, true);
        ConfirmDialog* confirm = nullptr;
        EXPECT_TRUE(eventually([&] {
            confirm = shell.window->findChild<ConfirmDialog*>("confirmDialog");
            return confirm != nullptr && confirm->isVisible();
        }));
        QTest::mouseClick(confirm->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
    };
    confirmRemoval(used.name());
    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(
        shell.notices().text(),
        "No se puede eliminar: 2 productos están en esta categoría. Quítala de esos productos primero.");
    EXPECT_EQ(list->model()->rowCount(), 7);

    confirmRemoval(unused.name());
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 6; }));
    // Equal to the new row count, which is rowOf's answer for a name that is gone.
    EXPECT_EQ(rowOf(unused.name()), 6);
    EXPECT_EQ(storedNames().size(), 6u);
}

} // namespace
