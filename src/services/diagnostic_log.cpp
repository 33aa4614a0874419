/*
 * Writes entries through Qt's logging categories, unquoted, so that quotes and line breaks in a
 * text stay as they are.
 */
#include "services/diagnostic_log.h"

#include <QLoggingCategory>

void logEntry(const QLoggingCategory& category, const QString& message) {
    qCInfo(category).noquote() << message;
}

void logFailure(const QLoggingCategory& category, const QString& message, const QString& failure) {
    qCWarning(category).noquote() << message + QLatin1Char('\n') + failure;
}
