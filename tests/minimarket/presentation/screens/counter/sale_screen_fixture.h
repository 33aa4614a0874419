/*
 * Drives the counter screen through the real window: products are seeded into the store, the
 * screen is pushed, and widgets are then found by object name, clicked or typed into, and read
 * back as shown text. Seeding, controllers and widgets all go through one shell, so a test can
 * compare what a controller holds with what the screen displays. Seed before opening, so that the
 * catalogue load the opening waits for finds the products. Helpers that click process pending
 * events before returning, so queued reactions have run by the next read.
 */
#pragma once

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "shell/navigator.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// A cart row as shown: title, detail, amount.
using CartRow = std::vector<QString>;

// The counter opened in the program's window over an onboarded store, with what its tests read and do.
class SaleScreenFixture : public ::testing::Test {
protected:
    Product seed(const ProductSeed& product) { return seedProduct(shell.store(), product); }

    MinimarketSalesController& sales() { return shell.registry->get<MinimarketSalesController>(); }
    MinimarketProductController& products() { return shell.registry->get<MinimarketProductController>(); }

    // Pushes the screen and waits for the catalogue load that follows its first frame.
    MinimarketSaleScreen* open() {
        // The spy must exist before the push, or signals sent while the screen is being opened
        // would go uncounted.
        QSignalSpy loaded(&products(), &MinimarketProductController::changed);
        auto* screen = new MinimarketSaleScreen(shell.window->shell());
        shell.navigator().push(screen);
        // Two signals are required because isLoading() is also false before the load has begun;
        // EXPECT is used since ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 2 && !products().isLoading(); }));
        return screen;
    }

    QString text(const char* objectName) const { return shell.find<QLabel>(objectName)->text(); }
    // isVisible() also needs every ancestor to be shown, so a label inside a hidden panel counts
    // as not visible.
    bool visible(const char* objectName) const { return shell.find<QWidget>(objectName)->isVisible(); }

    QListView* productList() const { return shell.find<QListView>("productList"); }
    // The cast gives null unless the view holds a ProductListModel directly, and the row helpers
    // below dereference it.
    ProductListModel* productModel() const { return qobject_cast<ProductListModel*>(productList()->model()); }

    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < productModel()->rowCount(); ++row) {
            names << productModel()->productAt(row).name();
        }
        return names;
    }

    void tapProduct(const QString& name) {
        const int row = static_cast<int>(listedNames().indexOf(name));
        // indexOf() gives -1 for a name not listed. ASSERT leaves only this helper, so the calling
        // test carries on after the failure.
        ASSERT_GE(row, 0) << name.toStdString() << " is not listed";
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the list.
        const QRect rect = productList()->visualRect(productModel()->index(row));
        QTest::mouseClick(productList()->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }

    void search(const QString& typed) {
        auto* field = shell.find<QLineEdit>("searchField");
        field->clear();
        ShellFixture::type(field, typed);
    }

    void pressEnterInSearch() {
        QTest::keyClick(shell.find<QLineEdit>("searchField"), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    template <typename Dialog> Dialog* openDialog() const {
        auto* dialog = shell.window->findChild<Dialog*>();
        // A dialog that still exists but is hidden counts as closed and gives null.
        return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
    }

    // Types into the open dialog's field and presses "Agregar", or the button named.
    template <typename Dialog>
    void answer(Dialog* dialog, const char* field, const QString& typed, const char* button = "addButton") {
        auto* edit = dialog->template findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        ShellFixture::type(edit, typed);
        QTest::mouseClick(dialog->template findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Clicks a button of the cart's row at that place, counting the shown rows from the top.
    void clickInCartRow(int position, const char* button) {
        int shown = 0;
        for (QWidget* row : shell.window->findChildren<QWidget*>("cartLineRow")) {
            // The counter advances only for visible rows. With a hidden row followed by two shown
            // ones, position 1 skips the hidden row, passes the first shown at 0 and clicks the
            // second.
            if (row->isVisible() && shown++ == position) {
                auto* target = row->findChild<QToolButton*>(QString::fromLatin1(button));
                ASSERT_TRUE(target->isVisible()) << button;
                QTest::mouseClick(target, Qt::LeftButton);
                QCoreApplication::processEvents();
                // Returns at once, since the click may change the cart and the remaining pointers
                // come from a list taken before it.
                return;
            }
        }
        FAIL() << "no cart row " << position;
    }

    // Walks rows in the same order as clickInCartRow() and skips hidden ones too, so an index here
    // is a valid position there.
    std::vector<CartRow> cartRows() const {
        std::vector<CartRow> rows;
        for (QWidget* row : shell.window->findChildren<QWidget*>("cartLineRow")) {
            if (row->isVisible()) {
                rows.push_back({row->findChild<QLabel*>("cartLineTitle")->text(),
                                row->findChild<QLabel*>("cartLineDetail")->text(),
                                row->findChild<QLabel*>("cartLineAmount")->text()});
            }
        }
        return rows;
    }

    void click(const char* objectName) {
        QTest::mouseClick(shell.find<QAbstractButton>(objectName), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The banner of the last sale as shown ("Venta realizada", its total and change), or nothing.
    std::optional<QString> saleDoneBanner() const {
        // Visibility is checked first, so text left in hidden labels is never reported as a sale.
        if (!shell.find<QWidget>("saleDoneBanner")->isVisible()) {
            return std::nullopt;
        }
        return text("saleDoneTitle") + QStringLiteral(" | ") + text("saleDoneDetail");
    }

    // GoogleTest builds a new fixture object for each test, so this shell is created anew every
    // time.
    ShellFixture shell{ShellFixture::Store::onboarded};
};
