#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <string_view>

class QLabel;
class QWidget;

// Every icon of the program is a glyph of the Material Icons font, asked for by its Material name
// ("inventory_2", "shopping_cart"). A name missing from the table in icons.cpp is a programming error.
namespace icons {

// The glyph of a Material icon as text.
QString glyph(std::string_view name);

// The Material Icons font at a pixel size.
QFont font(int pixelSize);

// An icon that draws the glyph in one colour at whatever size it is asked for. When disabled it takes
// the given colour, or by default its own colour faded.
QIcon icon(std::string_view name, const QColor& color, const QColor& disabledColor = QColor());

// A label showing the glyph at a pixel size in one colour (faded when disabled).
QLabel* label(std::string_view name, int pixelSize, const QColor& color, QWidget* parent = nullptr);

} // namespace icons
