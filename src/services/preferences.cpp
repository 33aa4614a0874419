/*
 * Opens the preferences afresh on each call: an empty path selects the QSettings named by
 * organisation and application, any other path an INI file at that place.
 */
#include "services/preferences.h"

#include <QSettings>
#include <utility>

Preferences::Preferences(QString iniPath)
    : _iniPath(std::move(iniPath)) {}

Preferences Preferences::standard() {
    return Preferences(QString());
}

Preferences Preferences::atFile(const QString& iniPath) {
    return Preferences(iniPath);
}

std::unique_ptr<QSettings> Preferences::open() const {
    if (_iniPath.isEmpty()) {
        return std::make_unique<QSettings>(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
    }
    return std::make_unique<QSettings>(_iniPath, QSettings::IniFormat);
}
