#pragma once

#include <QString>
#include <ostream>

// Google Test shows a QString (and so a QStringList) as its text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
