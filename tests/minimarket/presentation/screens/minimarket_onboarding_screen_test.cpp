/*
 * Runs the first start of a store in a real window: the startup gate shows either the onboarding
 * or the main menu, and a valid name moves the user from one to the other. The tests act through
 * the widgets and then look at both sides, the screen and the rows in the database. Storing the
 * settings finishes within the click, while the change of screen comes later from the event loop,
 * so checks on the old screen must come before the wait for the new one.
 */
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/minimarket_onboarding_screen.h"
#include "minimarket/presentation/screens/minimarket_startup_gate.h"
#include "screens/main_menu_page.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "support/shell_fixture.h"
#include "support/soon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace {

int countRows(SqliteMinimarketDatabase& store, const char* table) {
    // A table name cannot be bound as a parameter, so it is joined into the statement. COUNT(*)
    // yields one row even for an empty table, which is why the result of executeStep() needs no
    // check.
    SQLite::Statement query(store.connection(), std::string("SELECT COUNT(*) FROM ") + table);
    query.executeStep();
    return query.getColumn(0).getInt();
}

TEST(MinimarketOnboardingScreen, FreshStoreShowsOnboardingWithItsTexts) {
    ShellFixture shell;
    Screen* shown = ShellFixture::shown(shell.current());
    ASSERT_NE(qobject_cast<MinimarketOnboardingScreen*>(shown), nullptr);
    EXPECT_EQ(shell.find<QLabel>("onboardingTitleLabel")->text(), "Configura tu tienda");
    EXPECT_EQ(
        shell.find<QLabel>("descriptionLabel")->text(),
        "Brenlo aplicará la configuración inicial de minimarket: categorías sugeridas, productos por unidad "
        "y productos por kilo.");
    EXPECT_EQ(shell.find<QLabel>("storeNameLabel")->text(), "Nombre de la tienda");
    EXPECT_EQ(shell.find<QPushButton>("startButton")->text(), "Comenzar");
    EXPECT_TRUE(shell.find<QLineEdit>("storeNameField")->hasFocus());
    EXPECT_FALSE(shell.find<QWidget>("titleBar")->isVisible());
}

TEST(MinimarketOnboardingScreen, BlankNameIsRefusedAndNothingIsWritten) {
    // An empty name and one made of spaces must end the same way, since the name is trimmed before
    // use. Each gets its own shell, so nothing left by the first can affect the second.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        ShellFixture shell;
        // Compared with a count taken beforehand, so the test does not depend on whether a fresh
        // store already holds settings.
        const int settingsBefore = countRows(shell.store(), "store_settings");
        ShellFixture::type(shell.find<QLineEdit>("storeNameField"), typed);
        QTest::mouseClick(shell.find<QPushButton>("startButton"), Qt::LeftButton);

        auto* error = shell.find<QLabel>("storeNameErrorLabel");
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), "Ingresa el nombre de la tienda");
        EXPECT_FALSE(shell.store().isOnboardingComplete());
        EXPECT_EQ(countRows(shell.store(), "store_settings"), settingsBefore);
        EXPECT_EQ(countRows(shell.store(), "categories"), 0);
        // A refused name must not get as far as creating the product controller either.
        EXPECT_FALSE(shell.registry->isCreated<MinimarketProductController>());
        EXPECT_TRUE(shell.find<QPushButton>("startButton")->isEnabled());
    }
}

TEST(MinimarketOnboardingScreen, TrimmedNameIsStoredAndTheMenuReplacesOnboarding) {
    ShellFixture shell;
    Screen* onboardingGate = shell.current();
    ShellFixture::type(shell.find<QLineEdit>("storeNameField"), QStringLiteral("  Almacén Rosita  "));
    auto* button = shell.find<QPushButton>("startButton");
    QTest::mouseClick(button, Qt::LeftButton);

    // The screen that ran the onboarding stays in its saving state until it is gone.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), "Configurando...");
    // Read straight after the click, with no wait: the name is already stored by then, without the
    // two spaces typed at each end.
    EXPECT_EQ(shell.store().getSetting(QStringLiteral("store_name")), QStringLiteral("Almacén Rosita"));
    EXPECT_EQ(countRows(shell.store(), "categories"), 7);

    // From here on the old screen may be deleted. Its gate is only compared by address, and the
    // button must not be used again.
    ASSERT_TRUE_SOON(shell.current() != onboardingGate);
    auto* gate = qobject_cast<MinimarketStartupGate*>(shell.current());
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(qobject_cast<MainMenuPage*>(gate->content()), nullptr);
    // A depth of 1 means that the menu took the place of the onboarding instead of being pushed on
    // top of it.
    EXPECT_EQ(shell.navigator().depth(), 1);
    EXPECT_TRUE(shell.find<QToolButton>("backButton")->isHidden());

    // Going back finds nothing to go back to.
    QTest::keyClick(shell.window.get(), Qt::Key_Escape);
    QTest::keyClick(shell.window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shell.current(), gate);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Brenlo");
}

TEST(MinimarketOnboardingScreen, FailedOnboardingSaysWhyAndCanBeTriedAgain) {
    ShellFixture shell;
    // query_only makes SQLite refuse writes on this connection while reads still work, so the
    // onboarding fails at its first write and the file itself stays as it is.
    shell.store().connection().exec("PRAGMA query_only = ON");
    ShellFixture::type(shell.find<QLineEdit>("storeNameField"), QStringLiteral("Almacén Rosita"));
    auto* button = shell.find<QPushButton>("startButton");
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(shell.notices().isShowing());
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(shell.notices().text(),
              "No se pudo configurar la tienda: No se puede escribir en la base de datos de la tienda: el "
              "archivo o su carpeta es de solo lectura. Revisa sus permisos.");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Comenzar");
    EXPECT_NE(qobject_cast<MinimarketOnboardingScreen*>(ShellFixture::shown(shell.current())), nullptr);

    shell.store().connection().exec("PRAGMA query_only = OFF");
    // The same screen is still there with the name in its field, so a second click is enough to
    // try again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shell.store().isOnboardingComplete());
    ASSERT_TRUE_SOON(qobject_cast<MainMenuPage*>(ShellFixture::shown(shell.current())) != nullptr);
}

TEST(MinimarketStartupGate, ShowsTheMenuOnAnOnboardedStoreAndOnboardingWhenTheCheckFails) {
    {
        ShellFixture shell(ShellFixture::Store::onboarded);
        EXPECT_NE(qobject_cast<MainMenuPage*>(ShellFixture::shown(shell.current())), nullptr);
    }
    {
        ShellFixture shell(ShellFixture::Store::onboarded);
        // Without this table the check for a finished onboarding cannot be answered, and the gate
        // then falls back to the onboarding.
        shell.store().connection().exec("DROP TABLE store_settings");
        // The gate already in place made its choice while the table existed, so a new one is
        // needed to run the check again.
        shell.navigator().replace(new MinimarketStartupGate(shell.window->shell()));
        EXPECT_NE(qobject_cast<MinimarketOnboardingScreen*>(ShellFixture::shown(shell.current())), nullptr);
    }
}

} // namespace
