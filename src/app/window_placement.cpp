#include "app/window_placement.h"

#include <QSettings>
#include <QSize>
#include <QWidget>

namespace {

constexpr QSize defaultSize(1000, 700);
constexpr char geometryKey[] = "window/geometry";

QSettings preferences() {
    return QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
}

} // namespace

void restoreWindowPlacement(QWidget& window) {
    // restoreGeometry keeps the window on a screen that exists and no smaller than its minimum.
    if (!window.restoreGeometry(preferences().value(QLatin1String(geometryKey)).toByteArray())) {
        window.resize(defaultSize);
    }
}

void saveWindowPlacement(const QWidget& window) {
    preferences().setValue(QLatin1String(geometryKey), window.saveGeometry());
}
