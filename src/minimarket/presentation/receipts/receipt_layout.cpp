/*
 * Lays out a sale as fixed-width text lines for the receipt. receiptLines decides what is shown
 * and in which order, and ReceiptWriter wraps, centres or aligns each piece and appends it to its
 * list. The order of the calls is therefore the order on paper, and the finished list is taken out
 * once at the end. Widths are counted in QString units, so alignment relies on each one filling
 * one column.
 */
#include "minimarket/presentation/receipts/receipt_layout.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/formatters/sale_number.h"

namespace {

// How far a line's quantity stands in from its name.
constexpr qsizetype detailIndent = 2;

class ReceiptWriter {
public:
    explicit ReceiptWriter(qsizetype columns)
        : _columns(columns) {}

    // Moves the lines out, so this must be the last call on the writer.
    QStringList take() { return std::move(_lines); }

    void rule() { _lines.append(QString(_columns, QLatin1Char('-'))); }

    void centred(const QString& text) {
        for (const QString& line : wrapped(text, _columns)) {
            // With an odd number of spare columns the extra one falls on the right: 7 letters in
            // 32 columns get 12 spaces before them.
            const qsizetype left = (_columns - line.size()) / 2;
            _lines.append(QString(left, QLatin1Char(' ')) + line);
        }
    }

    void left(const QString& text) { _lines.append(wrapped(text, _columns)); }

    // The text at the left, wrapped and set in by the indent, and the amount at the right edge of its last
    // line, or of a line of its own when both do not fit on one.
    void withAmount(const QString& text, const QString& amount, qsizetype indent = 0) {
        const QString inset(indent, QLatin1Char(' '));
        QStringList lines;
        for (const QString& line : wrapped(text, _columns - indent)) {
            lines.append(inset + line);
        }
        // The 1 keeps at least one space between text and amount. In 32 columns, 20 characters and
        // an amount of 11 just fit; an amount of 12 goes to its own line.
        if (!lines.isEmpty() && lines.last().size() + 1 + amount.size() <= _columns) {
            const QString last = lines.takeLast();
            _lines.append(lines);
            _lines.append(last + QString(_columns - last.size() - amount.size(), QLatin1Char(' ')) + amount);
            return;
        }
        _lines.append(lines);
        // Also reached when the text is empty. The lower bound of 0 avoids a negative space count
        // and lets an amount wider than the paper through whole.
        _lines.append(QString(qMax<qsizetype>(0, _columns - amount.size()), QLatin1Char(' ')) + amount);
    }

private:
    // Words go onto a line while they fit; a word longer than a whole line is split.
    static QStringList wrapped(const QString& text, qsizetype columns) {
        QStringList lines;
        QString line;
        // Line breaks and repeated spaces in the text collapse to single spaces. An empty text
        // gives no lines at all.
        for (QString word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // With 10 columns, a word of 23 letters gives two full lines, and its last 3 letters
            // start the next one. The columns must be above zero, or the word would never get
            // shorter.
            while (word.size() > columns) {
                if (!line.isEmpty()) {
                    lines.append(line);
                    line.clear();
                }
                lines.append(word.left(columns));
                word = word.mid(columns);
            }
            if (line.isEmpty()) {
                line = word;
            } else if (line.size() + 1 + word.size() <= columns) {
                line += QLatin1Char(' ') + word;
            } else {
                lines.append(line);
                line = word;
            }
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
        return lines;
    }

    qsizetype _columns;
    QStringList _lines;
};

// Kilograms with a decimal comma and three decimals, as the shop reads a weight: "0,750 kg".
QString kilograms(std::int64_t grams) {
    // The grams are padded to three digits, so 1050 g reads "1,050 kg" and not "1,50 kg".
    return QStringLiteral("%1,%2 kg").arg(grams / 1000).arg(grams % 1000, 3, 10, QLatin1Char('0'));
}

// A quantity or price the line does not have is printed as 0.
QString quantityAndPrice(const SaleLine& line) {
    const std::int64_t quantity = line.quantityNormalized().value_or(0);
    const QString price = formatClp(line.unitPricePesos().value_or(0));
    if (line.stockUnitSnapshot() == StockUnit::gram) {
        return kilograms(quantity) + QStringLiteral(" x ") + price + QStringLiteral("/kg");
    }
    return QString::number(quantity) + QStringLiteral(" x ") + price;
}

} // namespace

QStringList receiptLines(const Sale& sale, const ReceiptShop& shop, const QDateTime& localTime,
                         ReceiptWidth width) {
    // The enum's numeric value is the number of columns.
    ReceiptWriter out(static_cast<qsizetype>(width));
    if (sale.cancelledAt()) {
        out.centred(QStringLiteral("ANULADA"));
        out.rule();
    }
    out.centred(shop.name);
    // A blank RUT or phone is skipped so that its prefix does not stand alone. The name, address
    // and footer need no such check, as a blank text adds no line.
    if (!shop.rut.trimmed().isEmpty()) {
        out.centred(QStringLiteral("RUT ") + shop.rut.trimmed());
    }
    out.centred(shop.address);
    if (!shop.phone.trimmed().isEmpty()) {
        out.centred(QStringLiteral("Tel. ") + shop.phone.trimmed());
    }
    out.rule();
    out.left(saleNumberText(sale.number()));
    out.left(QStringLiteral("Fecha: ") + formatSaleDateTime(localTime));
    out.rule();

    for (const SaleLine& line : sale.lines()) {
        // Names written with combining accents take one column per letter like the rest.
        const QString label = line.label().normalized(QString::NormalizationForm_C);
        const QString subtotal = formatClp(line.subtotalPesos());
        // A custom line carries its subtotal beside the label; other lines put it beside the
        // quantity and price, on the indented row below.
        if (line.kind() == SaleLineKind::custom) {
            out.withAmount(label, subtotal);
        } else {
            out.left(label);
            out.withAmount(quantityAndPrice(line), subtotal, detailIndent);
        }
    }
    out.rule();

    if (sale.paymentMethod() == PaymentMethod::cash) {
        // Without a stored cash total, the exact total is what has to be paid.
        const std::int64_t toPay = sale.cashTotalPesos().value_or(sale.grossTotalPesos());
        out.withAmount(QStringLiteral("Total exacto"), formatClp(sale.grossTotalPesos()));
        out.withAmount(QStringLiteral("Redondeo"), formatClp(sale.cashRoundingDeltaPesos()));
        out.withAmount(QStringLiteral("Total a pagar"), formatClp(toPay));
        if (const auto received = sale.cashReceivedPesos()) {
            out.withAmount(QStringLiteral("Recibido"), formatClp(*received));
            // The change is counted from the amount to pay, not the exact total: 2000 received for
            // 1990 gives 10.
            out.withAmount(QStringLiteral("Vuelto"), formatClp(*received - toPay));
        }
    } else {
        out.withAmount(QStringLiteral("Total"), formatClp(sale.grossTotalPesos()));
    }
    out.withAmount(QStringLiteral("Medio de pago"), paymentMethodLabel(sale.paymentMethod()));
    out.rule();
    out.centred(shop.footer);
    out.centred(QStringLiteral("Comprobante sin valor tributario"));
    return out.take();
}
