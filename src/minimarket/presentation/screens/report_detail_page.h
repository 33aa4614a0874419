#pragma once

#include "minimarket/presentation/reports/sales_report.h"

#include <QColor>
#include <QString>
#include <string_view>

class QFrame;
class QVBoxLayout;
class QWidget;

// One figure of a report: its icon and label above its value, on a card tinted with the colour. The
// large form leads the summary; the compact form is smaller and sits two to a row.
QFrame* buildSummaryCard(const QString& value, const QColor& color, std::string_view icon,
                         const QString& label, bool isCompact = false);

// Fills the screen with a report detail's page, scrolled as one: the summary of the figures ("Total
// Cobrado" large, then "Ventas brutas" and "Redondeo", then "Neto" and "IVA (19%)"), a divider and the
// heading. Gives the page's column, for the caller to add what follows the heading.
QVBoxLayout* addReportDetailPage(QWidget* screen, const ReportFigures& figures, const QString& heading);
