#pragma once

#include <QDate>
#include <QString>

// The dates of the reports in Spanish (Chile), as the shop reads them.

// A daily report's row: "LUNES, 14 DE DICIEMBRE DE 2026".
QString dailyReportTitle(QDate day);
// A daily report's detail: "14/12/2026".
QString dailyReportDetailTitle(QDate day);
// A monthly report's row, given any day of the month: "DICIEMBRE DE 2026".
QString monthlyReportTitle(QDate month);
// A monthly report's detail, given any day of the month: "DICIEMBRE 2026".
QString monthlyReportDetailTitle(QDate month);
