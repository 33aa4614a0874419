#pragma once

#include <QString>
#include <memory>

class QSettings;

// Where the per-user preferences live: the program's own QSettings (organisation and application
// "Brenlo"), or an INI file of its own. A small value that is handed to whoever reads or writes them;
// each use opens them afresh, so every reader sees what the last writer synced.
class Preferences {
public:
    static Preferences standard();
    static Preferences atFile(const QString& iniPath);

    std::unique_ptr<QSettings> open() const;

private:
    explicit Preferences(QString iniPath);

    QString _iniPath; // empty for the program's own
};
