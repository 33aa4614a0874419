/*
 * Wraps a page in a scroll area and makes that area the sole item of a new layout on the screen,
 * which must not have a layout yet.
 */
#include "screens/components/scrolled_page.h"

#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

QScrollArea* fillWithScrolledPage(QWidget* screen, QWidget* page, const QString& scrollName) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(scrollName);
    // Makes the page follow the viewport's width instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);

    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}
