#pragma once

#include "minimarket/presentation/reports/sales_report.h"
#include "shell/screen.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class MinimarketSalesController;
class QFrame;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// One figure of a report: its icon and label above its value, on a card tinted with the colour. The
// large form leads the summary; the compact form is smaller and sits two to a row.
QFrame* buildSummaryCard(const QString& value, const QColor& color, std::string_view icon,
                         const QString& label, bool isCompact = false);

// The detail of one local day or month: a page scrolled as one with the summary of the figures ("Total
// Cobrado" large, then "Ventas brutas" and "Redondeo", then "Neto" and "IVA (19%)", then "Costo de ventas"
// and "Utilidad" with the margin under them), a divider, the
// heading and what the kind of report shows under it. It follows the sales model like the lists do, and
// is built again from the model's sales whenever they change: a sale cancelled meanwhile no longer counts.
class ReportDetailScreen : public Screen {
    Q_OBJECT

protected:
    ReportDetailScreen(Shell shell, ReportPeriod period, QDate key);

    // Builds the page from the model's sales as they are now; subclasses call it once they are made.
    void rebuild();

    QDate key() const { return _key; }
    virtual QString heading(const ReportFigures& figures) const = 0;
    // Adds under the heading what this kind of report shows of the group's sales: those at the positions
    // of the list, newest first.
    virtual void addUnderHeading(QVBoxLayout* column, const SaleSummaryList& sales,
                                 const std::vector<std::uint32_t>& positions) = 0;
    // The chart of the group's takings, shown between the summary and the heading; none by default.
    virtual QWidget* chart(const SaleSummaryList& sales, const std::vector<std::uint32_t>& positions);

private:
    MinimarketSalesController& _salesModel;
    ReportPeriod _period;
    QDate _key;
    std::optional<SaleSummaryList> _built; // the list the page was last built from
    QScrollArea* _scroll;
};
