/*
 * Tells scanner input from hand typing by the time between keys. Characters reach the focused
 * field as they come, while the filter notes them along with the field's earlier state. If Enter
 * then completes a burst, that Enter is swallowed, the field is restored and scanned() is emitted.
 * A slow key, another target or a key that is no character ends the run, and what was typed simply
 * stays.
 */
#include "minimarket/presentation/screens/counter/scan_burst_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

ScanBurstFilter::ScanBurstFilter(QWidget* screen, QWidget* exempt)
    : QObject(screen)
    , _screen(screen)
    , _exempt(exempt) {
    const QSettings settings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
    // A stored value that is no number reads as 0, and like any value below 1 it is raised to 1.
    _maxGapMs = std::max(1, settings.value(QString::fromLatin1(maxGapSetting), defaultMaxGapMs).toInt());
    _minLength = std::max(1, settings.value(QString::fromLatin1(minLengthSetting), defaultMinLength).toInt());
    _clock.start();
    // Removed from the application with this object.
    qApp->installEventFilter(this);
}

// isAncestorOf stops at window borders, so fields of a dialog opened over the screen are left
// alone.
bool ScanBurstFilter::_isOurs(QWidget* widget) const {
    // A key ignored by a widget goes on to its parent: only its first delivery, to the focus, counts.
    return widget != nullptr && widget == QApplication::focusWidget() && widget != _exempt &&
           _screen->isVisible() && _screen->isAncestorOf(widget);
}

// With the defaults, a fourth character at 100 ms and Enter at 125 ms complete a burst; Enter at
// 131 ms, or after three characters, does not.
bool ScanBurstFilter::_completesBurst(QWidget* widget, const QKeyEvent& key) const {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && widget == _target && _typed.size() >= _minLength &&
           _clock.elapsed() - _lastKeyAt <= _maxGapMs;
}

bool ScanBurstFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!_isOurs(widget)) {
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (_completesBurst(widget, key)) {
        // Qt sends this event ahead of the KeyPress for the same key. The run is kept here,
        // because the KeyPress must find it complete again.
        if (type == QEvent::ShortcutOverride) {
            // Claimed, so that no shortcut or default button takes the scanner's Enter.
            event->accept();
            return true;
        }
        event->accept();
        // Copied before _reset empties it. _restore must also run before _reset, which drops the
        // target and the saved state, and the signal comes last so that receivers find the field
        // restored.
        const QString code = _typed;
        _restore();
        _reset();
        emit scanned(code);
        return true;
    }
    // Characters are counted on KeyPress alone, or a key announced by ShortcutOverride would count
    // twice.
    if (type != QEvent::KeyPress) {
        return false;
    }
    const QString text = key.text();
    const bool character = text.size() == 1 && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!character) {
        _reset();
        return false;
    }
    const qint64 now = _clock.elapsed();
    if (widget != _target || now - _lastKeyAt > _maxGapMs) {
        // A new run of keys starts here; the field is remembered as it stands before it.
        _reset();
        _target = widget;
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            _before = {field->text(), field->cursorPosition(), field->selectionStart(),
                       static_cast<int>(field->selectedText().size())};
        }
    }
    _typed += text;
    _lastKeyAt = now;
    return false;
}

// setText drops the selection and moves the cursor, so one of them is put back afterwards. A
// target that is gone or is no line edit has nothing to restore.
void ScanBurstFilter::_restore() {
    auto* field = qobject_cast<QLineEdit*>(_target.data());
    if (field == nullptr) {
        return;
    }
    field->setText(_before.text);
    if (_before.selectionStart >= 0) {
        field->setSelection(_before.selectionStart, _before.selectionLength);
    } else {
        field->setCursorPosition(_before.cursor);
    }
}

// _lastKeyAt can stay: with no target, the next character starts a new run whatever the time.
void ScanBurstFilter::_reset() {
    _target = nullptr;
    _before = {};
    _typed.clear();
}
