/*
 * Passes a printer job to a Node.js script through a temporary file and builds a ReadJob from the
 * JSON that the script prints. The script gets the file's name as its one argument, and the file
 * is deleted when the function returns. If writing the file or running the script fails, the
 * reason goes into the error field and the other fields keep their defaults.
 */
#include "support/escpos_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

namespace {

const QString script = QStringLiteral(BRENLO_ESCPOS_READER);

} // namespace

bool escPosReaderInstalled() {
    return QFileInfo(QFileInfo(script).dir().filePath(QStringLiteral("node_modules/npos/package.json")))
        .exists();
}

ReadJob readEscPos(const QByteArray& job) {
    ReadJob read;
    QTemporaryFile file;
    // The flush is needed because another process reads the file by name and cannot see what is
    // still in this one's buffer.
    if (!file.open() || file.write(job) != job.size() || !file.flush()) {
        read.error = QStringLiteral("cannot write the job to a file");
        return read;
    }
    QProcess node;
    node.start(QStringLiteral("node"), {script, file.fileName()});
    if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        read.error = QString::fromUtf8(node.readAllStandardError()) + node.errorString();
        return read;
    }
    const QJsonObject result = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    read.text = result.value(QStringLiteral("text")).toString();
    for (const QJsonValue page : result.value(QStringLiteral("codePages")).toArray()) {
        read.codePages.push_back(page.toInt());
    }
    read.cuts = result.value(QStringLiteral("cuts")).toInt();
    for (const QJsonValue kick : result.value(QStringLiteral("drawerKicks")).toArray()) {
        std::vector<int> parameters;
        for (const QJsonValue parameter : kick.toArray()) {
            parameters.push_back(parameter.toInt());
        }
        read.drawerKicks.push_back(parameters);
    }
    return read;
}
