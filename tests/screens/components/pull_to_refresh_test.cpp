/*
 * Checks which gestures on a scrolled list trigger a refresh. A small fixture joins a tall scroll
 * area to the pull handler and counts its callbacks. A table of wheel and drag gestures, at the
 * top and further down, is played against a new fixture each time and the count compared.
 */
#include "screens/components/pull_to_refresh.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

struct PulledList {
    PulledList() {
        auto* tall = new QWidget();
        tall->setMinimumHeight(2000);
        area.setWidget(tall);
        area.resize(300, 300);
        // The callback captures this, so the fixture has to stay where it was constructed.
        new PullToRefresh(area.viewport(), area.verticalScrollBar(), [this] { ++refreshes; });
        area.show();
    }

    // The angle delta follows Qt's convention: 120 is one wheel notch up, a negative value scrolls
    // down.
    void wheel(int deltaY) {
        const QPointF at(150, 150);
        QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &event);
    }

    // The press is at y 50, so a drag of 80 ends at 130, still inside the 300-pixel area.
    void drag(int downBy) {
        QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(150, 50));
        QTest::mouseMove(area.viewport(), QPoint(150, 50 + downBy));
        QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(150, 50 + downBy));
    }

    QScrollArea area;
    int refreshes = 0;
};

TEST(PullToRefresh, RefreshesWhenScrolledOnPastTheTopOnly) {
    struct Case {
        const char* name;
        int scrolledTo;
        std::function<void(PulledList&)> act;
        int refreshes;
    };
    const Case cases[] = {
        {"wheel up at the top", 0, [](PulledList& list) { list.wheel(120); }, 1},
        {"wheel down at the top", 0, [](PulledList& list) { list.wheel(-120); }, 0},
        {"wheel up further down", 500, [](PulledList& list) { list.wheel(120); }, 0},
        {"dragged down far enough at the top", 0, [](PulledList& list) { list.drag(80); }, 1},
        {"dragged down a little", 0, [](PulledList& list) { list.drag(20); }, 0},
        {"dragged down further down the list", 500, [](PulledList& list) { list.drag(80); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PulledList list;
        // A scroll bar clamps to its range; 500 is reachable because the content is 2000 high in a
        // 300-pixel view.
        list.area.verticalScrollBar()->setValue(c.scrolledTo);
        c.act(list);
        EXPECT_EQ(list.refreshes, c.refreshes);
    }
}

} // namespace
