/*
 * Diverts Qt's log messages into a list for as long as the object lives, without passing them on
 * to the previous handler. A Qt message handler is a plain function that gets no object, so two
 * file-level pointers lead it to the living capture. They are set before the handler is installed
 * and cleared after the previous one is back.
 */
#include "support/log_capture.h"

#include <stdexcept>

namespace {

LogCapture* active = nullptr;
std::vector<LogCapture::Entry>* activeEntries = nullptr;

} // namespace

LogCapture::LogCapture() {
    // Throwing before anything is changed leaves the first capture working.
    if (active != nullptr) {
        throw std::logic_error("Only one LogCapture at a time");
    }
    active = this;
    activeEntries = &_entries;
    _previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(_previous);
    active = nullptr;
    activeEntries = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (activeEntries != nullptr) {
        activeEntries->push_back(
            {type, QString::fromLatin1(context.category != nullptr ? context.category : ""), message});
    }
}

QStringList LogCapture::messages(const QString& category) const {
    QStringList found;
    for (const Entry& entry : _entries) {
        if (entry.category == category) {
            found.append(entry.message);
        }
    }
    return found;
}

std::vector<LogCapture::Entry> LogCapture::entries(const QString& category) const {
    std::vector<Entry> found;
    for (const Entry& entry : _entries) {
        if (entry.category == category) {
            found.push_back(entry);
        }
    }
    return found;
}

void LogCapture::clear() {
    _entries.clear();
}
