#pragma once

#include <QString>
#include <optional>

// Why a file could not be written, as the owner reads it: what it is about and what to do.
struct FileWriteFailure {
    QString sentence;
};

// A file is written under a temporary name beside its final one (the final name with ".part" added) and
// put in place only once it is whole, so that a failure never leaves a half-written file under the
// chosen name.
QString temporaryPathFor(const QString& finalPath);

// Ends the writing of the temporary file: when it ended without an error (`error`, an errno, is 0),
// flushes it to the disk and renames it over the final name; on any failure removes it, leaves whatever
// stood under the final name as it was, and says why.
std::optional<FileWriteFailure> putFileInPlace(const QString& finalPath, int error);
