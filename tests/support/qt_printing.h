#pragma once

#include <QString>
#include <ostream>

// Failed expectations print Qt texts as text, not as arrays of UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
