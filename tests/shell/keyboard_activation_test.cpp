/*
 * Sends key presses and focus changes to widgets in a real window and checks how they answer:
 * Return, keypad Enter and Space press the focused button, Space and Return open the current list
 * row, and focus changes how a control is drawn. ActiveWindow applies the theme and the keyboard
 * handling before the tests create their widgets; each test adds those and then calls show, since
 * focus can be relied on only in an active window.
 */
#include "screens/components/menu_card.h"
#include "screens/components/switch_button.h"
#include "shell/keyboard_activation.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window of its own, shown and active, so that its widgets take the keyboard focus.
class ActiveWindow {
public:
    ActiveWindow() {
        theme::apply();
        installKeyboardActivation();
        window = std::make_unique<QWidget>();
        layout = new QHBoxLayout(window.get());
    }

    void show() {
        window->show();
        window->activateWindow();
        // A window that does not become active stops the test here with a clear cause, instead of
        // letting it fail later in a check of the focus.
        if (!QTest::qWaitForWindowActive(window.get())) {
            throw std::runtime_error("The test window never became active");
        }
    }

    // Hands the widget to the window through the layout, which reparents it, and returns it in its
    // own type so that creation and use fit on one line.
    template <typename W> W* add(W* widget) {
        layout->addWidget(widget);
        return widget;
    }

    std::unique_ptr<QWidget> window;
    QHBoxLayout* layout;
};

TEST(KeyboardActivation, EnterAndSpacePressTheFocusedButtonOrCardAndNothingElse) {
    ActiveWindow shown;
    auto* plain = shown.add(new QPushButton(QStringLiteral("Cobrar")));
    auto* card = shown.add(new MenuCard(QStringLiteral("Ventas"), "receipt", Qt::darkGreen));
    auto* other = shown.add(new QPushButton(QStringLiteral("Otro")));
    shown.show();
    QSignalSpy otherClicks(other, &QPushButton::clicked);
    for (QPushButton* button : {plain, static_cast<QPushButton*>(card)}) {
        QSignalSpy clicks(button, &QPushButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Keypad Enter comes with KeypadModifier, as Qt reports it from a real keypad, so that
            // modifier must not be taken for a shortcut. The three keys make the three clicks
            // counted below.
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        EXPECT_EQ(clicks.count(), 3) << button->text().toStdString();
        // With a modifier, Enter is another shortcut.
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicks.count(), 3);
    }
    // otherClicks has listened since before the loop, so its zero covers both the keys sent to its
    // neighbours and this Return sent while disabled.
    other->setEnabled(false);
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks.count(), 0);
}

TEST(KeyboardActivation, ArrowsWalkAListAndEnterOrSpaceOpenTheRow) {
    ActiveWindow shown;
    QStringListModel model({QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")});
    auto* list = shown.add(new QListView());
    list->setModel(&model);
    // With no selection to follow, the opened row must come from the current index: from row 0,
    // Down and Space open row 1, then Down and Return open row 2.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    shown.show();
    QSignalSpy opened(list, &QListView::activated);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(opened.at(1).at(0).toModelIndex().row(), 2);
}

TEST(KeyboardActivation, EveryKindOfControlShowsARingWhileItHasTheFocus) {
    ActiveWindow shown;
    const auto role = [](QPushButton* button, theme::ButtonRole r) {
        theme::setButtonRole(button, r);
        return button;
    };
    auto* segment = new QPushButton(QStringLiteral("Kilo"));
    segment->setProperty("segment", QStringLiteral("first"));
    segment->setCheckable(true);
    auto* chip = role(new QPushButton(QStringLiteral("Lácteos")), theme::ButtonRole::chip);
    auto* icon = new QToolButton();
    icon->setAutoRaise(true);
    icon->setText(QStringLiteral("+"));
    icon->setFocusPolicy(Qt::StrongFocus);
    const std::pair<const char*, QWidget*> controls[] = {
        {"outlined", new QPushButton(QStringLiteral("Cancelar"))},
        {"filled", role(new QPushButton(QStringLiteral("Cobrar")), theme::ButtonRole::filled)},
        {"tonal", role(new QPushButton(QStringLiteral("Agregar")), theme::ButtonRole::tonal)},
        {"text", role(new QPushButton(QStringLiteral("Omitir")), theme::ButtonRole::text)},
        {"chip", chip},
        {"segment", segment},
        {"icon", icon},
        {"card", new MenuCard(QStringLiteral("Ventas"), "receipt", Qt::darkGreen)},
        {"switch", new SwitchButton(QStringLiteral("Controlar stock"))},
    };
    for (const auto& [name, control] : controls) {
        shown.add(control);
        control->setMinimumSize(120, 48);
    }
    auto* elsewhere = shown.add(new QPushButton(QStringLiteral("Otro")));
    shown.show();
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        // Focus is parked on another button first, so that the first picture shows the control
        // without it even if the control had the focus from the start.
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage still = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        QCoreApplication::processEvents();
        const QImage focused = control->grab().toImage();
        EXPECT_NE(focused, still);
        // The ring sits at the control's edge, in the theme's primary tone or its dark variant.
        bool ring = false;
        // Looks along the middle row from the left edge, at most 8 pixels in: a picture 48 pixels
        // high is sampled on row 24 at x 0 to 7, and the first match ends the search.
        const int y = focused.height() / 2;
        for (int x = 0; x < 8 && !ring; ++x) {
            const QColor seen = focused.pixelColor(x, y);
            ring = seen.rgb() == theme::colors().primary.rgb() ||
                   seen.rgb() == theme::colors().onPrimaryContainer.rgb();
        }
        // The icon button and the switch are held only to the changed picture above; the others
        // must show the ring colour at their left edge.
        if (control != icon && qobject_cast<SwitchButton*>(control) == nullptr) {
            EXPECT_TRUE(ring);
        }
    }
}

} // namespace
