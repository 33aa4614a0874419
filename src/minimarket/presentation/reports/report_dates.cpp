/*
 * Formats report dates through one Chilean Spanish locale, whatever the system's language.
 */
#include "minimarket/presentation/reports/report_dates.h"

#include <QLocale>

namespace {

QString spanish(QDate date, const QString& pattern) {
    const QLocale chile(QLocale::Spanish, QLocale::Chile);
    return chile.toString(date, pattern);
}

// Raised after formatting, so the literal words go up with the names: "diciembre de 2026" becomes
// "DICIEMBRE DE 2026".
QString spanishCapitals(QDate date, const QString& pattern) {
    const QLocale chile(QLocale::Spanish, QLocale::Chile);
    return chile.toUpper(chile.toString(date, pattern));
}

} // namespace

QString dailyReportTitle(QDate day) {
    // The quotes keep "de" as text; unquoted, its d would be read as the day number.
    return spanishCapitals(day, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
}

QString dailyReportDetailTitle(QDate day) {
    return spanish(day, QStringLiteral("dd/MM/yyyy"));
}

QString monthlyReportTitle(QDate month) {
    return spanishCapitals(month, QStringLiteral("MMMM 'de' yyyy"));
}

QString monthlyReportDetailTitle(QDate month) {
    return spanishCapitals(month, QStringLiteral("MMMM yyyy"));
}
