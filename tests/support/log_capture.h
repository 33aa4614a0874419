#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// Records every log entry written while it lives (through Qt's message handler), and puts the previous
// handler back when it goes. One at a time.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages written under the category, in order.
    QStringList messages(const QString& category) const;
    // The entries written under the category, in order.
    std::vector<Entry> entries(const QString& category) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    std::vector<Entry> _entries;
    QtMessageHandler _previous;
};
