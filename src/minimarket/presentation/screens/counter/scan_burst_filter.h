#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;

// A keyboard-wedge scanner types a code as a burst of keys a few milliseconds apart, ending in Enter,
// faster than any person types. This filter recognises such a burst in any field of one screen, hands the
// code over and puts the field back as it was before the burst; hand typing reaches the fields as ever.
//
// Keys go to the focused widget, not to the screen, so the filter watches the application's key events
// and keeps those sent to a widget of the screen's own window while the screen is shown. The burst rule:
// at least the minimum length of characters, each at most the gap after the one before, then Enter within
// the gap as well.
class ScanBurstFilter : public QObject {
    Q_OBJECT

public:
    // A scanner types a key every 5 to 15 ms; a fast typist needs 60 ms or more between two keys.
    static constexpr int defaultMaxGapMs = 30;
    // Shorter than any code a shop scans, longer than a fast typist can type within the gap.
    static constexpr int defaultMinLength = 4;
    // Per-user preferences that change them, for a slow scanner.
    static constexpr const char* maxGapSetting = "scanner/burstMaxGapMs";
    static constexpr const char* minLengthSetting = "scanner/burstMinLength";

    // `exempt` (the search field) takes its own codes with Enter, so bursts there are left to it.
    ScanBurstFilter(QWidget* screen, QWidget* exempt);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void scanned(const QString& code);

private:
    // The field as it stood before the burst's first key.
    struct Before {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    bool _isOurs(QWidget* widget) const;
    bool _completesBurst(QWidget* widget, const QKeyEvent& key) const;
    void _restore();
    void _reset();

    QWidget* _screen;
    QWidget* _exempt;
    int _maxGapMs;
    int _minLength;
    QElapsedTimer _clock;
    QPointer<QWidget> _target;
    Before _before;
    QString _typed;
    qint64 _lastKeyAt = 0;
};
