#pragma once

#include <QString>
#include <functional>
#include <optional>

// Why a file could not be written, as the owner reads it: what it is about and what to do.
struct FileWriteFailure {
    QString sentence;
};

// Writes a file under its final name only once it is whole: `write` fills a temporary file beside it
// (the final name with ".part" added), which is then flushed to the disk and renamed over the final
// name. On any failure the temporary file is removed and whatever stood under the final name stays as
// it was. `write` answers false and sets errno when it fails.
std::optional<FileWriteFailure>
writeFileSafely(const QString& finalPath, const std::function<bool(const QString& temporaryPath)>& write);

// The end of writeFileSafely, for a temporary file written bit by bit: when writing it ended without an
// error (`error`, an errno, is 0), flushes it to the disk and renames it over the final name; on any
// failure removes it and says why.
std::optional<FileWriteFailure> putFileInPlace(const QString& finalPath, int error);

// The temporary name that writeFileSafely writes under.
QString temporaryPathFor(const QString& finalPath);
