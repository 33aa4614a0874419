/*
 * Keeps the scale label layout in the preferences and checks it when reading it back. Both
 * functions depend on the same group, the same four keys and the words "price" and "weight", so a
 * change in one must be matched in the other. Reading falls back first value by value, then as a
 * whole.
 */
#include "minimarket/presentation/controllers/scale_label_settings.h"

#include <QSettings>
#include <algorithm>

namespace {

QSettings preferences() {
    return QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
}

} // namespace

ScaleLabelLayout readScaleLabelLayout() {
    ScaleLabelLayout layout;
    QSettings settings = preferences();
    settings.beginGroup(QStringLiteral("scale_labels"));
    const QStringList prefixes = settings.value(QStringLiteral("prefixes"), layout.prefixes).toStringList();
    bool itemRead = false;
    bool valueRead = false;
    // toInt returns 0 on unreadable text and reports it only through the flag. The flag lets a
    // stored "abc" fall back to the default for this field alone.
    const int itemDigits = settings.value(QStringLiteral("item_digits"), layout.itemDigits).toInt(&itemRead);
    const int valueDigits =
        settings.value(QStringLiteral("value_digits"), layout.valueDigits).toInt(&valueRead);
    // Any text other than "price" ends as weight, an unknown word included.
    const QString kind = settings.value(QStringLiteral("value_kind"), QStringLiteral("weight")).toString();
    ScaleLabelLayout read{
        .prefixes = prefixes,
        .itemDigits = itemRead ? itemDigits : layout.itemDigits,
        .valueDigits = valueRead ? valueDigits : layout.valueDigits,
        .kind = kind == QStringLiteral("price") ? ScaleLabelKind::price : ScaleLabelKind::weight,
    };
    // One empty or unfitting prefix discards everything read, digits and kind included, since the
    // parts only make sense together. The isEmpty() test is needed because all_of is true for an
    // empty list.
    const bool usable = !read.prefixes.isEmpty() &&
                        std::all_of(read.prefixes.begin(), read.prefixes.end(), [&](const QString& prefix) {
                            return !prefix.isEmpty() && read.fits(prefix);
                        });
    return usable ? read : layout;
}

void writeScaleLabelLayout(const ScaleLabelLayout& layout) {
    QSettings settings = preferences();
    settings.beginGroup(QStringLiteral("scale_labels"));
    settings.setValue(QStringLiteral("prefixes"), layout.prefixes);
    settings.setValue(QStringLiteral("item_digits"), layout.itemDigits);
    settings.setValue(QStringLiteral("value_digits"), layout.valueDigits);
    settings.setValue(QStringLiteral("value_kind"), layout.kind == ScaleLabelKind::price
                                                        ? QStringLiteral("price")
                                                        : QStringLiteral("weight"));
}
