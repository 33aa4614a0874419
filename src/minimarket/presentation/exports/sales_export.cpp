/*
 * Builds three tables from sales given one at a time: a daily summary, the sales and their lines.
 * Each sale in the range adds its rows and goes into the running figures of its day and of the
 * whole period. Because the totals come from those figures and not from the rows, takeRows can
 * hand rows over between sales without losing anything from them. takeSheets comes last: it gives
 * the rows not yet taken, with the totals of everything added, and uses the builder up.
 */
#include "minimarket/presentation/exports/sales_export.h"

#include "minimarket/domain/sale_summary.h"
#include "minimarket/domain/value_objects.h"
#include "minimarket/presentation/formatters/payment_method_label.h"

#include <algorithm>

namespace {

using Kind = ExportColumnKind;

// How a sheet names a sale: by the number that its receipt and the sales list show.
ExportCell saleReference(const Sale& sale) {
    return ExportCell(std::int64_t{sale.number()});
}

ExportCell pesos(std::int64_t amount) {
    return ExportCell(amount);
}

// A line's quantity as the shop counts it: units whole, grams as kilograms.
ExportCell quantityCell(const SaleLine& line) {
    if (!line.quantityNormalized()) {
        return {};
    }
    if (line.stockUnitSnapshot() == StockUnit::gram) {
        // 1250 g becomes 1.25. The cell's type carries the difference to the writers: a double is
        // shown with three decimals, while units stay a whole number.
        return ExportCell(static_cast<double>(*line.quantityNormalized()) / 1000.0);
    }
    return ExportCell(*line.quantityNormalized());
}

QString unitText(const SaleLine& line) {
    // Follows the same tests as quantityCell, so a blank quantity has a blank unit and "kg" stands
    // only beside a converted weight.
    if (!line.quantityNormalized()) {
        return {};
    }
    return line.stockUnitSnapshot() == StockUnit::gram ? QStringLiteral("kg") : QStringLiteral("un.");
}

} // namespace

SalesExportBuilder::SalesExportBuilder(ReportRange range)
    : _range(range) {
    _sales.name = QStringLiteral("Ventas");
    _sales.fileSuffix = QStringLiteral("ventas");
    // The cells that add puts in a row and the totals in takeSheets follow this order by position;
    // a column added here needs its cell in both places.
    _sales.columns = {
        {QStringLiteral("Fecha y hora"), Kind::dateTime, 17},
        {QStringLiteral("Venta"), Kind::count, 9},
        {QStringLiteral("Total cobrado"), Kind::pesos, 14},
        {QStringLiteral("Ventas brutas"), Kind::pesos, 14},
        {QStringLiteral("Neto"), Kind::pesos, 12},
        {QStringLiteral("IVA 19 %"), Kind::pesos, 12},
        {QStringLiteral("Medio de pago"), Kind::text, 14},
        {QStringLiteral("Recibido"), Kind::pesos, 12},
        {QStringLiteral("Estado"), Kind::text, 11},
    };
    _lines.name = QStringLiteral("Líneas");
    _lines.fileSuffix = QStringLiteral("lineas");
    _lines.columns = {
        {QStringLiteral("Venta"), Kind::count, 9},     {QStringLiteral("Producto"), Kind::text, 30},
        {QStringLiteral("Código"), Kind::text, 16},    {QStringLiteral("Cantidad"), Kind::quantity, 10},
        {QStringLiteral("Unidad"), Kind::text, 8},     {QStringLiteral("Precio unitario"), Kind::pesos, 14},
        {QStringLiteral("Subtotal"), Kind::pesos, 12},
    };
    // Both ends are included. Creating the days up front gives a day without sales its row of
    // zeros, and lets add tell by a lookup whether a sale is in the range.
    for (QDate day = range.first; day <= range.last; day = day.addDays(1)) {
        _days.emplace(day, Day{});
    }
}

void SalesExportBuilder::Day::add(const Sale& sale, const SaleSummary& summary) {
    // A cancelled sale only raises this count, so it is in no amount, neither by day nor for the
    // period.
    if (sale.cancelledAt()) {
        ++cancelled;
        return;
    }
    figures.add(summary);
    // The choice yields the field itself, not a copy, so the sum below lands in the day. Whatever
    // is neither cash nor card counts as transfer.
    std::int64_t& byMethod = sale.paymentMethod() == PaymentMethod::cash   ? cash
                             : sale.paymentMethod() == PaymentMethod::card ? card
                                                                           : transfer;
    // The split by payment method adds up what was charged, not the gross.
    byMethod = addPesos(byMethod, chargedPesos(summary));
}

void SalesExportBuilder::add(const Sale& sale) {
    // The local date decides the day, and the same value is the row's first cell, so a sale near
    // midnight is summed under the date that its row shows.
    const QDateTime local = _localTime.dateTime(sale.occurredAt());
    const auto found = _days.find(local.date());
    // A sale outside the range is left out of all three tables and of the totals.
    if (found == _days.end()) {
        return;
    }
    const SaleSummary summary = summaryOf(sale);
    const bool counted = !sale.cancelledAt();
    const ExportCell reference = saleReference(sale);
    const std::int64_t net = netOfGross(sale.grossTotalPesos());
    _sales.rows.push_back({
        local,
        reference,
        pesos(chargedPesos(summary)),
        pesos(sale.grossTotalPesos()),
        pesos(net),
        pesos(sale.grossTotalPesos() - net),
        paymentMethodLabel(sale.paymentMethod()),
        sale.cashReceivedPesos() ? pesos(*sale.cashReceivedPesos()) : ExportCell(),
        counted ? QStringLiteral("Finalizada") : QStringLiteral("Anulada"),
    });
    // Day and period take the sale through the same method, so both follow the same rules for
    // cancelled sales and payment methods.
    found->second.add(sale, summary);
    _period.add(sale, summary);
    // A cancelled sale keeps its row above, with its amounts and "Anulada", but its lines are not
    // listed. Summing the sales column by hand can therefore give more than the total.
    if (!counted) {
        return;
    }
    for (const SaleLine& line : sale.lines()) {
        // The reference is the same cell as in the sales row, so a line can be matched to its
        // sale.
        _lines.rows.push_back({
            reference,
            line.label(),
            line.productCodeSnapshot() ? ExportCell(line.productCodeSnapshot()->value()) : ExportCell(),
            quantityCell(line),
            unitText(line),
            line.unitPricePesos() ? pesos(*line.unitPricePesos()) : ExportCell(),
            pesos(line.subtotalPesos()),
        });
        // Summed as the lines come, because their rows may be taken away before the total is
        // written.
        _linesTotal = addPesos(_linesTotal, line.subtotalPesos());
    }
}

// The one place of the daily summary's columns and cells. Cost, profit and margin join them when a line of
// the period has a cost, that is once the shop records what its products cost.
ExportSheet SalesExportBuilder::dailySheet() const {
    // Decided once for the whole table from the sales added so far, so the columns, the days and
    // the totals agree on whether the cost cells exist.
    const bool withCost = _period.figures.costedGross != 0;

    ExportSheet sheet;
    sheet.name = QStringLiteral("Resumen diario");
    sheet.fileSuffix = QStringLiteral("resumen_diario");
    sheet.columns = {
        {QStringLiteral("Fecha"), Kind::date, 12},
        {QStringLiteral("Ventas"), Kind::count, 8},
        {QStringLiteral("Anuladas"), Kind::count, 9},
        {QStringLiteral("Total cobrado"), Kind::pesos, 14},
        {QStringLiteral("Ventas brutas"), Kind::pesos, 14},
        {QStringLiteral("Neto"), Kind::pesos, 12},
        {QStringLiteral("IVA 19 %"), Kind::pesos, 12},
        {QStringLiteral("Efectivo"), Kind::pesos, 12},
        {QStringLiteral("Tarjeta"), Kind::pesos, 12},
        {QStringLiteral("Transferencia"), Kind::pesos, 14},
        {QStringLiteral("Redondeo efectivo"), Kind::pesos, 12},
    };
    if (withCost) {
        sheet.columns.insert(sheet.columns.end(), {
                                                      {QStringLiteral("Costo de ventas"), Kind::pesos, 14},
                                                      {QStringLiteral("Utilidad"), Kind::pesos, 12},
                                                      {QStringLiteral("Margen %"), Kind::percent, 10},
                                                      {QStringLiteral("Líneas sin costo"), Kind::count, 10},
                                                  });
    }
    // One function makes the cells of a day and of the totals, which differ only in the first
    // cell, a date or "Total". Their order has to match the columns above.
    const auto cells = [withCost](ExportCell first, const Day& day) {
        const ReportFigures& figures = day.figures;
        ExportRow row{first,
                      std::int64_t{figures.count},
                      std::int64_t{day.cancelled},
                      pesos(figures.charged),
                      pesos(figures.gross),
                      pesos(figures.net()),
                      pesos(figures.tax()),
                      pesos(day.cash),
                      pesos(day.card),
                      pesos(day.transfer),
                      pesos(figures.rounding)};
        if (withCost) {
            // The margin is a fraction and the column a percentage: 0.125 is written as 12.5.
            // Without a margin the cell stays empty instead of showing 0.
            const std::optional<double> margin = figures.margin();
            row.insert(row.end(), {pesos(figures.cost), pesos(figures.profit()),
                                   margin ? ExportCell(*margin * 100.0) : ExportCell(),
                                   std::int64_t{figures.linesWithoutCost}});
        }
        return row;
    };
    for (const auto& [date, day] : _days) {
        sheet.rows.push_back(cells(date, day));
    }
    // The period's net and IVA are worked out on its gross sum, as the monthly report does.
    sheet.totals = cells(QStringLiteral("Total"), _period);
    return sheet;
}

namespace {

ExportSheet withoutRows(const ExportSheet& sheet) {
    ExportSheet head;
    head.name = sheet.name;
    head.fileSuffix = sheet.fileSuffix;
    head.columns = sheet.columns;
    return head;
}

ExportSheet takenRows(ExportSheet& sheet) {
    ExportSheet taken = withoutRows(sheet);
    taken.rows = std::move(sheet.rows);
    // A vector that was moved from has no promised content, so it is cleared before the next sales
    // add to it.
    sheet.rows.clear();
    return taken;
}

} // namespace

// Gives the names, suffixes and columns for opening a writer. The daily table can still gain its
// cost columns afterwards, so its final columns are those that takeSheets brings.
std::vector<ExportSheet> SalesExportBuilder::sheets() const {
    return {withoutRows(dailySheet()), withoutRows(_sales), withoutRows(_lines)};
}

// Sales first, then lines: positions 1 and 2 in the order of sheets and takeSheets. The daily
// table is not here because its figures can change until the last sale.
std::pair<ExportSheet, ExportSheet> SalesExportBuilder::takeRows() {
    return {takenRows(_sales), takenRows(_lines)};
}

// Callable only on a builder given up with std::move, since the rows are moved out of it.
std::vector<ExportSheet> SalesExportBuilder::takeSheets() && {
    ExportSheet sales = std::move(_sales);
    // Worked out on the period's gross, so it may differ by some pesos from the sum of the nets
    // rounded sale by sale.
    const std::int64_t net = _period.figures.net();
    sales.totals = {QStringLiteral("Total (sin anuladas)"),
                    QString(),
                    pesos(_period.figures.charged),
                    pesos(_period.figures.gross),
                    pesos(net),
                    pesos(_period.figures.gross - net),
                    QString(),
                    ExportCell(),
                    QString()};
    ExportSheet lines = std::move(_lines);
    lines.totals = {QStringLiteral("Total"), QString(), QString(), ExportCell(), QString(), ExportCell(),
                    pesos(_linesTotal)};
    // Moved in one by one: a list in braces would copy a year of rows.
    std::vector<ExportSheet> sheets;
    sheets.reserve(3);
    // Reads only the days and the period's figures, so it can still be built after the other two
    // tables were moved out.
    sheets.push_back(dailySheet());
    sheets.push_back(std::move(sales));
    sheets.push_back(std::move(lines));
    return sheets;
}
