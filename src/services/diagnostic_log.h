#pragma once

#include <QString>

class QLoggingCategory;

// Entries of the diagnostic log of the older catalogue store, under the category named after the class
// that writes them ("OfflineDataService", "CategoryController").

// An entry holding the message as it is.
void logEntry(const QLoggingCategory& category, const QString& message);

// A failure entry: the message, and on the next line the failure's text.
void logFailure(const QLoggingCategory& category, const QString& message, const QString& failure);
