/*
 * Builds a checkable button that gains or loses its check mark as its state toggles. Each button
 * follows its own state alone; nothing here unchecks its neighbours.
 */
#include "screens/components/segment_button.h"

#include "shell/icons.h"
#include "shell/theme.h"

#include <QPushButton>

QPushButton* segmentButton(const QString& text, const char* objectName, const char* position) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("segment", QString::fromLatin1(position));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A new button is unchecked and has no icon, so the two match before the first toggle.
    QObject::connect(button, &QPushButton::toggled, button, [button](bool checked) {
        button->setIcon(checked ? icons::icon("check", theme::colors().onSecondaryContainer) : QIcon());
    });
    return button;
}
