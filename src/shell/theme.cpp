/*
 * Derives a colour scheme from one seed colour and dresses the whole Qt application in it.
 * schemeFromSeed() takes the seed's hue and asks tone() for colours at fixed lightness steps, and
 * colors() keeps the one result. styleSheet() writes those colours into a template, while apply()
 * installs style, font, palette and sheet in that order, once per process. setTextStyle() and
 * setButtonRole() set the dynamic properties that the sheet's selectors match.
 */
#include "shell/theme.h"

#include "shell/icons.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// CIELAB with the D65 white point, and its polar form LCh.
struct Lch {
    // From 0 for black to 100 for white.
    double lightness;
    // Distance from grey; at 0 the hue has no effect.
    double chroma;
    double hue; // degrees
};

// Undoes the sRGB transfer curve for a channel in 0..1, because the matrices below hold for linear
// light only: 0.5 becomes about 0.214. Near black the curve is a straight line.
double toLinear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The way back: about 0.214 becomes 0.5. A slightly negative channel takes the linear branch, so
// pow() never gets a negative base, which would yield NaN.
double fromLinear(double channel) {
    return channel <= 0.0031308 ? 12.92 * channel : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

// The white point's Y is 1, so it needs no constant and no division.
constexpr double whiteX = 0.95047;
constexpr double whiteZ = 1.08883;
// The limits between the cube root and the straight line of CIELAB. kappa * epsilon is 216 / 27 =
// 8, the lightness at which the two meet.
constexpr double epsilon = 216.0 / 24389.0;
constexpr double kappa = 24389.0 / 27.0;

// Goes from sRGB to linear light, to XYZ relative to white, to Lab, and then to polar form. White
// gives f = 1 on all three axes, hence lightness 116 - 16 = 100 and a chroma of about 0.
Lch lchFromColor(const QColor& color) {
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / whiteX;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / whiteZ;
    // Both branches give 6/29, about 0.207, at epsilon, so the curve has no jump. The line avoids
    // the cube root's endless steepness at 0.
    const auto f = [](double t) {
        return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
    };
    const double fx = f(x);
    const double fy = f(y);
    const double fz = f(z);
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    // atan2() answers in -180..180; -60 becomes 300, so that the hue runs from 0 to 360.
    if (hue < 0) {
        hue += 360.0;
    }
    return {116.0 * fy - 16.0, std::hypot(a, bb), hue};
}

// The colour of the given LCh, or nothing when it lies outside sRGB.
bool colorFromLch(const Lch& lch, QColor& color) {
    const double radians = lch.hue * std::numbers::pi / 180.0;
    const double fy = (lch.lightness + 16.0) / 116.0;
    const double fx = fy + lch.chroma * std::cos(radians) / 500.0;
    const double fz = fy - lch.chroma * std::sin(radians) / 200.0;
    const auto inverse = [](double t) {
        // The limit applies to the cubed value, since epsilon is measured before the cube root was
        // taken.
        const double cube = t * t * t;
        return cube > epsilon ? cube : (116.0 * t - 16.0) / kappa;
    };
    const double x = inverse(fx) * whiteX;
    // Y follows from the lightness alone, with the branch at lightness 8. For 40, fy is 56 / 116,
    // about 0.483, and Y about 0.113.
    const double y = lch.lightness > kappa * epsilon ? fy * fy * fy : lch.lightness / kappa;
    const double z = inverse(fz) * whiteZ;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    // The matrices are rounded, so a colour on the edge of sRGB, such as white, can land a hair
    // outside 0..1. It is still accepted, and the clamp below cuts off the excess.
    constexpr double slack = 1e-4;
    if (std::min({r, g, b}) < -slack || std::max({r, g, b}) > 1.0 + slack) {
        return false;
    }
    color = QColor::fromRgbF(static_cast<float>(std::clamp(fromLinear(r), 0.0, 1.0)),
                             static_cast<float>(std::clamp(fromLinear(g), 0.0, 1.0)),
                             static_cast<float>(std::clamp(fromLinear(b), 0.0, 1.0)));
    return true;
}

// One tone of a palette: the given lightness with as much of the chroma as sRGB can show.
QColor tone(double hue, double chroma, double lightness) {
    QColor color;
    for (double c = chroma; c > 0.0; c -= 0.5) {
        if (colorFromLch({lightness, c, hue}, color)) {
            return color;
        }
    }
    // The grey of that lightness, which sRGB can show for any lightness from 0 to 100. It also
    // serves a chroma of 0, for which the loop does not run.
    colorFromLch({lightness, 0.0, hue}, color);
    return color;
}

} // namespace

namespace theme {

// Writes a colour in the form a style sheet reads, with the alpha given here in place of the
// colour's own. The alpha gets two decimals, so 0.08 stays 0.08 but 0.125 could not be kept
// exactly; arg() uses a decimal point whatever the locale.
QString rgba(const QColor& color, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha, 0, 'f', 2);
}

// Translucent instead of a fixed grey, so it adapts to the background it is drawn on. The palette
// takes this colour; the sheet's %disabledText repeats the same 0.38 and must change along with
// it.
QColor ColorScheme::disabledContent() const {
    QColor color = onSurface;
    color.setAlphaF(0.38f);
    return color;
}

// The numbers passed to the palettes are lightness values. A background and the content drawn on
// it stand far apart, as 40 with 100, 90 with 10, or 98 with 10, and that distance is what keeps
// text readable; move one of a pair only with an eye on the other.
ColorScheme schemeFromSeed(const QColor& seed) {
    const Lch lch = lchFromColor(seed);
    // A dull seed is lifted to 48 so that the primary colour still stands out: a chroma of 30
    // becomes 48, while 60 stays 60. tone() may lower it again where sRGB cannot show that much.
    const double primaryChroma = std::max(lch.chroma, 48.0);
    const auto primary = [&](double l) {
        return tone(lch.hue, primaryChroma, l);
    };
    // This palette and the two below share the seed's hue but have a fixed small chroma, so a
    // vivid seed tints the surfaces no more strongly than a dull one.
    const auto secondary = [&](double l) {
        return tone(lch.hue, 16.0, l);
    };
    const auto neutral = [&](double l) {
        return tone(lch.hue, 4.0, l);
    };
    const auto neutralVariant = [&](double l) {
        return tone(lch.hue, 8.0, l);
    };
    ColorScheme scheme;
    scheme.primary = primary(40);
    scheme.onPrimary = primary(100);
    scheme.primaryContainer = primary(90);
    scheme.onPrimaryContainer = primary(10);
    scheme.secondaryContainer = secondary(90);
    scheme.onSecondaryContainer = secondary(10);
    scheme.surface = neutral(98);
    scheme.surfaceContainer = neutral(94);
    scheme.onSurface = neutral(10);
    scheme.onSurfaceVariant = neutralVariant(30);
    scheme.outline = neutralVariant(50);
    scheme.outlineVariant = neutralVariant(80);
    scheme.inverseSurface = neutral(20);
    scheme.inverseOnSurface = neutral(95);
    // The error colours are constants and do not follow the seed, so a failure looks the same
    // under any scheme.
    scheme.error = QColor(0xba, 0x1a, 0x1a);
    scheme.onError = QColor(0xff, 0xff, 0xff);
    scheme.errorContainer = QColor(0xff, 0xda, 0xd6);
    return scheme;
}

const ColorScheme& colors() {
    // Computed at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ColorScheme scheme = schemeFromSeed(seedGreen);
    return scheme;
}

// Returns the application's sheet with each %name of the template replaced by a colour. In the
// focus rules the side padding shrinks by what the border grows: a plain button has 1 + 24 = 25 at
// rest and 2 + 23 = 25 with focus, so its text does not shift sideways. A new border width needs
// the matching padding.
QString styleSheet(const ColorScheme& c) {
    QString sheet = QStringLiteral(R"(
QMainWindow, QDialog { background: %surface; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }

QLabel[textStyle="headline"] { font-size: 24px; font-weight: 700; }
QLabel[textStyle="title"] { font-size: 20px; font-weight: 600; }
QLabel[textStyle="body"] { font-size: 15px; }
QLabel[textStyle="bodyMuted"] { font-size: 15px; color: %onSurfaceVariant; }
QLabel[textStyle="label"] { font-size: 14px; font-weight: 500; }
QLabel[textStyle="caption"] { font-size: 12px; color: %onSurfaceVariant; }
QLabel[textStyle="error"] { font-size: 12px; color: %error; }

QToolButton[autoRaise="true"] { border: none; border-radius: 18px; padding: 6px; background: transparent; }
QToolButton[autoRaise="true"]:hover { background: %hover; }
QToolButton[autoRaise="true"]:pressed { background: %pressed; }

#titleBar { background: %surface; }
#titleBar QLabel#titleLabel { font-size: 20px; font-weight: 800; color: %onSurface; }
#titleBar QToolButton { border-radius: 20px; padding: 8px; }

QLineEdit {
    font-size: 16px; padding: 12px 14px; border: 1px solid %outline; border-radius: 6px;
    background: %surface; color: %onSurface; selection-background-color: %primaryContainer;
    selection-color: %onPrimaryContainer;
}
QLineEdit:hover { border-color: %onSurface; }
QLineEdit:focus { border: 2px solid %primary; padding: 11px 13px; }
QLineEdit[invalid="true"] { border: 2px solid %error; padding: 11px 13px; }
QLineEdit:disabled { color: %disabledText; border-color: %disabledBorder; }

QPushButton {
    font-size: 14px; font-weight: 500; min-height: 40px; padding: 0 24px; border-radius: 20px;
    border: 1px solid %outline; background: transparent; color: %primary;
}
QPushButton:hover { background: %primaryHover; }
QPushButton:pressed { background: %primaryPressed; }
QPushButton:disabled { color: %disabledText; border-color: %disabledBorder; }
QPushButton[role="filled"] {
    background: %primary; color: %onPrimary; border: 2px solid transparent; min-height: 36px;
}
QPushButton[role="filled"]:hover { background: %primaryLift; }
QPushButton[role="filled"]:pressed { background: %primaryPress; }
QPushButton[role="filled"]:disabled { background: %disabledFill; color: %disabledText; }
QPushButton[role="tonal"] {
    background: %secondaryContainer; color: %onSecondaryContainer; border: 2px solid transparent;
    min-height: 36px;
}
QPushButton[role="tonal"]:disabled { background: %disabledFill; color: %disabledText; }
QPushButton[role="text"] { border: 2px solid transparent; padding: 0 12px; min-height: 36px; }
QPushButton[role="listItem"] {
    border: 2px solid transparent; border-radius: 0; padding: 0; background: transparent; text-align: left;
    min-height: 68px;
}
QPushButton[role="listItem"]:hover { background: %hover; }
QPushButton[role="listItem"]:pressed { background: %pressed; }
QPushButton[role="chip"] {
    min-height: 32px; padding: 0 14px; border: 1px solid %outline; border-radius: 8px; background: transparent;
    color: %onSurfaceVariant; font-size: 14px; outline: none;
}
QPushButton[role="chip"]:hover { background: %hover; }
QPushButton[role="chip"]:checked {
    background: %secondaryContainer; color: %onSecondaryContainer; border-color: %secondaryContainer;
    padding-left: 8px;
}

/* Segmented buttons: a row of checkable choices joined into one outlined bar. */
QPushButton[segment] {
    min-height: 40px; padding: 0 16px; border: 1px solid %outline; background: transparent; color: %onSurface;
}
QPushButton[segment="first"] { border-radius: 0; border-top-left-radius: 20px; border-bottom-left-radius: 20px; }
QPushButton[segment="middle"] { border-radius: 0; border-left: none; }
QPushButton[segment]:hover { background: %hover; }
QPushButton[segment="last"] {
    border-radius: 0; border-left: none; border-top-right-radius: 20px; border-bottom-right-radius: 20px;
}
QPushButton[segment]:checked { background: %secondaryContainer; color: %onSecondaryContainer; }
QPushButton[segment]:disabled { color: %disabledText; border-color: %disabledBorder; }
QPushButton[segment]:checked:disabled { background: %disabledFill; }

/* Where the keyboard is: a ring in the primary tone on every control that takes the focus. The roles
   drawn without a border keep a transparent one (their minimum height less by as much), so that the ring
   neither moves their content nor changes their size. */
QPushButton:focus { border: 2px solid %primary; padding: 0 23px; }
QPushButton[role="filled"]:focus { border: 2px solid %onPrimaryContainer; padding: 0 24px; }
QPushButton[role="tonal"]:focus { border: 2px solid %primary; padding: 0 24px; }
QPushButton[role="text"]:focus { border: 2px solid %primary; padding: 0 12px; }
QPushButton[role="listItem"]:focus { border: 2px solid %primary; border-radius: 8px; padding: 0; }
QPushButton[role="chip"]:focus { border: 2px solid %primary; padding: 0 13px; }
QPushButton[role="chip"]:checked:focus { padding-left: 7px; }
QPushButton[segment]:focus { border: 2px solid %primary; padding: 0 15px; }
QToolButton:focus { border: 2px solid %primary; }
QToolButton[autoRaise="true"]:focus { border: 2px solid %primary; padding: 4px; }
#titleBar QToolButton:focus { padding: 6px; }
QAbstractItemView { outline: none; }
QLabel[textStyle]:disabled { color: %disabledText; }

QDialog QLabel[textStyle="title"] { font-size: 22px; font-weight: 400; }

QToolTip { background: %inverseSurface; color: %inverseOnSurface; border: none; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %outlineVariant; border-radius: 3px; min-height: 32px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");
    // Mixes two colours into an opaque one, for filled buttons under the pointer or pressed: a
    // translucent background there would replace the fill and let the surface shine through. A
    // channel of 0.2 under 1.0 at alpha 0.08 becomes 0.184 + 0.08 = 0.264.
    const auto blend = [](const QColor& base, const QColor& over, double alpha) {
        return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - alpha) + over.redF() * alpha),
                                static_cast<float>(base.greenF() * (1 - alpha) + over.greenF() * alpha),
                                static_cast<float>(base.blueF() * (1 - alpha) + over.blueF() * alpha))
            .name();
    };
    // The order is part of the logic. A name that begins another must come after it: with %surface
    // first, %surfaceContainer would turn into a colour followed by a stray "Container". The same
    // holds for %primaryPressed before %primaryPress, and for both before %primary. %onPrimary is
    // no such case, because the percent sign belongs to the name.
    const std::pair<const char*, QString> values[] = {
        {"%surfaceContainer", c.surfaceContainer.name()},
        {"%surface", c.surface.name()},
        {"%onSurfaceVariant", c.onSurfaceVariant.name()},
        {"%onSurface", c.onSurface.name()},
        {"%outlineVariant", c.outlineVariant.name()},
        {"%outline", c.outline.name()},
        {"%onPrimaryContainer", c.onPrimaryContainer.name()},
        {"%primaryContainer", c.primaryContainer.name()},
        {"%onPrimary", c.onPrimary.name()},
        {"%primaryHover", rgba(c.primary, 0.08)},
        {"%primaryPressed", rgba(c.primary, 0.12)},
        {"%primaryLift", blend(c.primary, c.onPrimary, 0.08)},
        {"%primaryPress", blend(c.primary, c.onPrimary, 0.12)},
        {"%primary", c.primary.name()},
        {"%onSecondaryContainer", c.onSecondaryContainer.name()},
        {"%secondaryContainer", c.secondaryContainer.name()},
        {"%inverseOnSurface", c.inverseOnSurface.name()},
        {"%inverseSurface", c.inverseSurface.name()},
        {"%error", c.error.name()},
        {"%hover", rgba(c.onSurface, 0.08)},
        {"%pressed", rgba(c.onSurface, 0.12)},
        {"%disabledText", rgba(c.onSurface, 0.38)},
        {"%disabledBorder", rgba(c.onSurface, 0.12)},
        {"%disabledFill", rgba(c.onSurface, 0.12)},
    };
    // Each pass replaces every occurrence of one name. The values contain no percent sign, so no
    // later pass can alter what an earlier one wrote.
    for (const auto& [name, value] : values) {
        sheet.replace(QLatin1String(name), value);
    }
    return sheet;
}

// Needs the QApplication to exist, since the sheet is set on the instance. Calls after the first
// return at once and so do not restyle the widgets again.
void apply() {
    static bool applied = false;
    if (applied) {
        return;
    }
    applied = true;
    const ColorScheme& c = colors();
    // Comes before the palette, because changing the application style can reset the palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont text(QStringLiteral("Roboto"));
    // Pixels, as in the sheet's font sizes, so text with and without a rule of its own scales
    // alike.
    text.setPixelSize(14);
    QApplication::setFont(text);
    icons::font(24); // registers the icon font before the first glyph is laid out

    // Serves what the style paints without a colour from the sheet, such as menus and drop-down
    // lists.
    QPalette palette;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::AlternateBase, c.surfaceContainer);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::Button, c.surfaceContainer);
    palette.setColor(QPalette::ButtonText, c.primary);
    // What a drop-down or a menu highlights takes the tone of the selected segments and chips.
    palette.setColor(QPalette::Highlight, c.secondaryContainer);
    palette.setColor(QPalette::HighlightedText, c.onSecondaryContainer);
    palette.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    palette.setColor(QPalette::ToolTipBase, c.inverseSurface);
    palette.setColor(QPalette::ToolTipText, c.inverseOnSurface);
    palette.setColor(QPalette::Link, c.primary);
    // setColor() without a group fills all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    const QColor disabled = c.disabledContent();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    QApplication::setPalette(palette);

    qApp->setStyleSheet(styleSheet(c));
}

// The enumerator's value is the index into the names, so both must keep the same order, and a new
// style needs an entry here and a rule in the sheet. Set it before the widget is first shown: Qt
// does not by itself evaluate property selectors again when a property changes later.
void setTextStyle(QWidget* widget, TextStyle style) {
    const char* names[] = {"headline", "title", "body", "bodyMuted", "label", "caption", "error"};
    widget->setProperty("textStyle", QString::fromLatin1(names[static_cast<int>(style)]));
}

// Works like setTextStyle(), with the same tie between enumerator order and names. The sheet has
// no rule for "outlined", so such a button takes the plain QPushButton look.
void setButtonRole(QWidget* button, ButtonRole role) {
    const char* names[] = {"filled", "tonal", "outlined", "text", "listItem", "chip"};
    button->setProperty("role", QString::fromLatin1(names[static_cast<int>(role)]));
}

} // namespace theme
