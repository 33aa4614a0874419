/*
 * Turns icon names into characters of an icon font and offers them as text, as a font, as an icon
 * or as a label. Both icon and label resolve the name through glyph, which throws for a name
 * outside the table, so a wrong name fails on creation and not while painting. The icon engine
 * keeps the character and asks font for the right size at each paint; font makes sure beforehand
 * that the family has been looked for and, if absent, registered from its file.
 */
#include "shell/icons.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

const QString fontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString fontFamily = QStringLiteral("Material Icons");

// Code points of the Material Icons font; add a line here for every new icon.
constexpr std::pair<std::string_view, char16_t> codePoints[] = {
    {"account_balance", 0xe84f},
    {"account_circle", 0xe853},
    {"add", 0xe145},
    {"add_card", 0xeb86},
    {"add_circle", 0xe147},
    {"arrow_back", 0xe5c4},
    {"arrow_drop_down", 0xe5c5},
    {"attach_money", 0xe227},
    {"backspace", 0xe14a},
    {"backup", 0xe864},
    {"calendar_month", 0xebcc},
    {"calendar_today", 0xe935},
    {"cancel", 0xe5c9},
    {"category", 0xe574},
    {"check", 0xe5ca},
    {"check_circle", 0xe86c},
    {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},
    {"cloud_done", 0xe2bf},
    {"cloud_download", 0xe2c0},
    {"cloud_off", 0xe2c1},
    {"cloud_sync", 0xeb5a},
    {"cloud_upload", 0xe2c3},
    {"credit_card", 0xe870},
    {"date_range", 0xe916},
    {"delete", 0xe872},
    {"delete_outline", 0xe92e},
    {"edit", 0xe3c9},
    {"error", 0xe000},
    {"error_outline", 0xe001},
    {"expand_more", 0xe5cf},
    {"file_download", 0xe2c4},
    {"filter_list", 0xe152},
    {"history", 0xe889},
    {"info", 0xe88e},
    {"inventory", 0xe179},
    {"inventory_2", 0xe1a1},
    {"leaderboard", 0xf20c},
    {"list", 0xe896},
    {"local_shipping", 0xe558},
    {"merge_type", 0xe252},
    {"monetization_on", 0xe263},
    {"more_vert", 0xe5d4},
    {"notification_important", 0xe004},
    {"notifications", 0xe7f4},
    {"payments", 0xef63},
    {"person", 0xe7fd},
    {"point_of_sale", 0xf17e},
    {"print", 0xe8ad},
    {"qr_code_scanner", 0xf206},
    {"receipt", 0xe8b0},
    {"receipt_long", 0xef6e},
    {"refresh", 0xe5d5},
    {"remove", 0xe15b},
    {"remove_circle", 0xe15c},
    {"remove_shopping_cart", 0xe928},
    {"restore", 0xe8b3},
    {"save", 0xe161},
    {"scale", 0xeb5f},
    {"schedule", 0xe8b5},
    {"search", 0xe8b6},
    {"search_off", 0xea76},
    {"sell", 0xf05b},
    {"settings", 0xe8b8},
    {"shopping_basket", 0xe8cb},
    {"shopping_cart", 0xe8cc},
    {"show_chart", 0xe6e1},
    {"sort", 0xe164},
    {"storefront", 0xea12},
    {"timeline", 0xe922},
    {"today", 0xe8df},
    {"trending_up", 0xe8e5},
    {"tune", 0xe429},
};

// The font is installed system-wide by its Debian package; registering the file as well makes it
// found even where fontconfig has not indexed it yet.
void ensureFontLoaded() {
    // The initialiser of a function-local static runs once, on the first call; later calls skip
    // the lookup. The value only marks that the attempt was made.
    static const bool loaded = [] {
        if (!QFontDatabase::hasFamily(fontFamily)) {
            QFontDatabase::addApplicationFont(fontFile);
        }
        return true;
    }();
    (void)loaded;
}

// Stores text and colours instead of pixmaps, so one icon is drawn sharply at each size requested.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor color, QColor disabledColor)
        : _glyph(std::move(glyph))
        , _color(std::move(color))
        , _disabledColor(std::move(disabledColor)) {
        // An invalid colour asks for a derived one: the alpha is multiplied by 0.38, not replaced,
        // so a colour at alpha 0.5 fades to 0.19 and an already translucent icon still looks
        // weaker when disabled.
        if (!_disabledColor.isValid()) {
            _disabledColor = _color;
            _disabledColor.setAlphaF(0.38f * _color.alphaF());
        }
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Only the disabled mode changes the colour; active, selected and the on/off state are
        // drawn like normal.
        const QColor& color = mode == QIcon::Disabled ? _disabledColor : _color;
        // The painter belongs to the caller, so its pen and font are put back afterwards.
        painter->save();
        painter->setPen(color);
        // The shorter side sets the font size so that the glyph fits: a 40 by 24 rectangle gets a
        // 24 pixel glyph, centred.
        painter->setFont(icons::font(qMin(rect.width(), rect.height())));
        painter->drawText(rect, Qt::AlignCenter, _glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new QPixmap has undefined contents, so it is cleared before the glyph is drawn over
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The disabled colour passed on was settled by the constructor, so a copy does not fade it a
    // second time.
    QIconEngine* clone() const override { return new GlyphIconEngine(_glyph, _color, _disabledColor); }

private:
    QString _glyph;
    QColor _color;
    QColor _disabledColor;
};

} // namespace

namespace icons {

QString glyph(std::string_view name) {
    for (const auto& [known, codePoint] : codePoints) {
        if (known == name) {
            // Table entries are 16 bits wide, so a single QChar holds the glyph.
            return QString(QChar(codePoint));
        }
    }
    throw std::logic_error("Unknown Material icon: " + std::string(name));
}

QFont font(int pixelSize) {
    ensureFontLoaded();
    QFont font(fontFamily);
    // Pixels, not points, keep the glyph matched to its rectangle or label whatever the screen's
    // DPI. The size must be above zero, or QFont ignores it with a warning.
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QIcon icon(std::string_view name, const QColor& color, const QColor& disabledColor) {
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph(name), color, disabledColor));
}

QLabel* label(std::string_view name, int pixelSize, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(glyph(name), parent);
    label->setFont(font(pixelSize));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(pixelSize, pixelSize);
    // Same fading as the icon engine's default. The style sheet below writes colours with their
    // alpha first, so an opaque colour becomes 0.38 of 255, about 97, and its disabled form begins
    // with #61.
    QColor faded = color;
    faded.setAlphaF(0.38f * color.alphaF());
    // A style sheet of its own keeps the glyph's font and colour whatever the surrounding style says.
    label->setStyleSheet(
        QStringLiteral("QLabel { font-family: \"%1\"; font-size: %2px; color: %3; background: transparent; }"
                       " QLabel:disabled { color: %4; }")
            .arg(fontFamily)
            .arg(pixelSize)
            .arg(color.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
    return label;
}

} // namespace icons
