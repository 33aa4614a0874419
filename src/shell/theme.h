#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The look of the program: a Material-style light colour scheme derived from one seed colour, the
// Roboto text font, and one application style sheet built from the scheme.
namespace theme {

struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor surface;
    QColor surfaceContainer;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor inverseOnSurface;
    QColor error;
    QColor onError;
    QColor errorContainer;

    // Content of a disabled control.
    QColor disabledContent() const;
};

// The colour at the given opacity as style-sheet text, "rgba(r, g, b, a)".
QString rgba(const QColor& color, double alpha);

// The toolkit's standard green, from which every colour of the program is derived.
inline const QColor seedGreen{0x4c, 0xaf, 0x50};

// Tones of the seed's hue at fixed lightness (CIELAB L*), as Material's tonal palettes do.
ColorScheme schemeFromSeed(const QColor& seed);

// The program's scheme, derived from seedGreen once.
const ColorScheme& colors();

QString styleSheet(const ColorScheme& scheme);

// Sets the fonts, the palette and the style sheet on the running application; calling it again
// changes nothing.
void apply();

// Text styles of the style sheet, set on a label or button before it is first shown.
enum class TextStyle { headline, title, body, bodyMuted, label, caption, error };
void setTextStyle(QWidget* widget, TextStyle style);

// Button variants of the style sheet. A chip is a small checkable filter or choice.
enum class ButtonRole { filled, tonal, outlined, text, listItem, chip };
void setButtonRole(QWidget* button, ButtonRole role);

} // namespace theme
