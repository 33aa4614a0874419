/*
 * Publishes a written temporary file in steps that stop at the first error: sync to the disk, then
 * rename; a failure is logged, the temporary file removed and the reason put in words. The errno
 * is passed along as a plain number, whether it came from the caller's writing or from a step
 * here, and picks the sentence.
 */
#include "minimarket/presentation/exports/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(safeFileWriteLog, "SafeFileWrite")

namespace {

QString sentenceFor(const QString& finalPath, int error) {
    const QString name = QFileInfo(finalPath).fileName();
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("No se pudo guardar \"%1\": la carpeta elegida no permite escribir en ella. "
                              "Elige otra carpeta.")
            .arg(name);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("No se pudo guardar \"%1\": el disco está lleno. Libera espacio o guárdalo "
                              "en otro disco.")
            .arg(name);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("No se pudo guardar \"%1\": la carpeta elegida ya no existe. Elige otra "
                              "carpeta.")
            .arg(name);
    default:
        // Both values go into one arg call, so a "%2" inside the file name is not taken for a
        // placeholder.
        return QStringLiteral("No se pudo guardar \"%1\" (%2). Inténtalo de nuevo o elige otra carpeta.")
            .arg(name, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Flushes the written file to the disk, so that the rename never publishes a file the disk lacks.
int syncFile(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int synced = ::fsync(descriptor);
    // Kept before close, which may change errno.
    const int error = synced == 0 ? 0 : errno;
    ::close(descriptor);
    // A character device (a full disk stood in by /dev/full in tests) cannot be synced; that says nothing.
    return error == EINVAL ? 0 : error;
}

} // namespace

QString temporaryPathFor(const QString& finalPath) {
    // The same folder keeps the rename within one file system; "ventas.csv" is written as
    // "ventas.csv.part".
    return finalPath + QStringLiteral(".part");
}

std::optional<FileWriteFailure> putFileInPlace(const QString& finalPath, int error) {
    const QString temporary = temporaryPathFor(finalPath);
    // The caller must have flushed its stream by now, because fsync does not reach bytes still
    // held in a stdio buffer.
    if (error == 0) {
        error = syncFile(temporary);
    }
    // Replaces an existing file of that name in one step, so a reader finds either the old file or
    // the new one.
    if (error == 0 && std::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(finalPath).constData()) != 0) {
        error = errno;
    }
    if (error == 0) {
        return std::nullopt;
    }
    qCWarning(safeFileWriteLog) << "Writing" << finalPath << "failed:" << std::strerror(error);
    ::unlink(QFile::encodeName(temporary).constData());
    return FileWriteFailure{sentenceFor(finalPath, error)};
}
