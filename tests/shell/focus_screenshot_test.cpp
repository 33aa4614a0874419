// Not a test: takes the screenshot of the keyboard's focus ring in docs/screenshots/ from a real window.
// Run through scripts/screenshot with the filter FocusScreenshots.*, which starts it under Xvfb with the
// folder in BRENLO_SCREENSHOT_DIR.

#include "screens/components/menu_card.h"
#include "support/shell_fixture.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(FocusScreenshots, DISABLED_WriteScreenshots) {
    ASSERT_NE(std::getenv("BRENLO_SCREENSHOT_DIR"), nullptr);
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 700));
    // Reached with Tab, as a cashier without a mouse would.
    shell.find<MenuCard>("newSaleCard")->setFocus(Qt::TabFocusReason);
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    QTest::qWait(400);
    const QRect frame = shell.window->frameGeometry();
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path =
        QDir(QString::fromLocal8Bit(std::getenv("BRENLO_SCREENSHOT_DIR"))).filePath("focused_card.png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

} // namespace
