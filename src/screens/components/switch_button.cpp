/*
 * Paints a labelled on/off switch over QAbstractButton, which keeps the checked state and handles
 * clicks and keys. The text fills the left side and the track sits at the right end; sizeHint()
 * and paintEvent() share the same constants, so a change to the geometry must suit both.
 */
#include "screens/components/switch_button.h"

#include "shell/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int trackWidth = 52;
constexpr int trackHeight = 32;
constexpr int textPixelSize = 16;
constexpr int gap = 16;

} // namespace

SwitchButton::SwitchButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont textFont = font();
    textFont.setPixelSize(textPixelSize);
    // Set on the widget itself, so that sizeHint() and paintEvent() measure the text with the same
    // font.
    setFont(textFont);
}

QSize SwitchButton::sizeHint() const {
    // A text 100 wide asks for 100 + 16 + 52 + 4 = 172 by 48. Painting then leaves the text 172 -
    // 54 - 16 = 102, so it is not cut.
    return {fontMetrics().horizontalAdvance(text()) + gap + trackWidth + 4, trackHeight + 16};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    const theme::ColorScheme& c = theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(width() - trackWidth - 2, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const QRectF textRect(0, 0, track.left() - gap, height());
    painter.setPen(isEnabled() ? c.onSurface : c.disabledContent());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));

    // Painted before the track, which covers its middle and leaves a rim 3 pixels wide showing.
    if (hasFocus()) {
        QColor ring = c.primary;
        ring.setAlphaF(0.3f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), trackHeight / 2.0 + 3, trackHeight / 2.0 + 3);
    }

    const qreal radius = trackHeight / 2.0;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? c.primary : c.disabledContent());
        painter.drawRoundedRect(track, radius, radius);
        const qreal thumb = 24;
        painter.setBrush(c.onPrimary);
        // The 24-pixel thumb keeps 4 pixels from the right end, the same as above and below it:
        // (32 - 24) / 2.
        painter.drawEllipse(QRectF(track.right() - 4 - thumb, track.center().y() - thumb / 2, thumb, thumb));
    } else {
        painter.setPen(QPen(isEnabled() ? c.outline : c.disabledContent(), 2));
        painter.setBrush(c.surfaceContainer);
        // The 2-pixel outline is centred on its path, so the inset of 1 keeps its outer edge on
        // the track's bounds, level with the filled track of the checked state.
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        const qreal thumb = 16;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? c.outline : c.disabledContent());
        // The smaller thumb of 16 sits 8 pixels in, matching its (32 - 16) / 2 above and below.
        painter.drawEllipse(QRectF(track.left() + 8, track.center().y() - thumb / 2, thumb, thumb));
    }
}
