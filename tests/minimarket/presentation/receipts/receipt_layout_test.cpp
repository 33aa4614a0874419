/*
 * Compares whole receipts, line by line, with the text expected on 32 and 48 column paper. Small
 * helpers build a product and a stored sale; each case hands the sale, a shop, a local time and a
 * width to receiptLines and checks the joined rows, then the length of each row. A second test
 * gives a shop with only a name and looks at the head and foot. The layout is plain text set by
 * spaces, so the padding in the expected rows matters.
 */
#include "minimarket/presentation/receipts/receipt_layout.h"
#include "support/test_values.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// All optional details are filled in, and "Ñuñoa" makes the centring count letters and not UTF-8
// bytes.
const ReceiptShop shop{
    .name = QStringLiteral("Minimarket Don Pepe"),
    .rut = QStringLiteral("76.123.456-7"),
    .address = QStringLiteral("Av. Grecia 1234, Ñuñoa"),
    .phone = QStringLiteral("+56 9 1234 5678"),
    .footer = QStringLiteral("Gracias por su compra"),
};

Product product(const QString& name, ProductType type, std::int64_t price) {
    ProductFields fields = productFields(name);
    fields.type = type;
    // The stock unit has to follow the type: a weighed product is priced by the kilogram and
    // counted in grams.
    fields.stockUnit = type == ProductType::weighed ? StockUnit::gram : StockUnit::unit;
    fields.salePrice = Money{price};
    return Product(fields);
}

// A stored sale: numbered, with the received amount or cancellation the case needs.
Sale stored(std::vector<SaleLine> lines, PaymentMethod method,
            std::optional<std::int64_t> received = std::nullopt, bool cancelledSale = false) {
    // The fields are taken out of a finished sale, changed and put into a new one, so the lines
    // and totals are those makeSale worked out.
    SaleFields fields = makeSale(std::move(lines), instantAt("2024-03-05T17:07:00Z"), method).fields();
    fields.cashReceivedPesos = received;
    fields.number = 1234;
    if (cancelledSale) {
        // Both cancellation fields are set together. The later time, 18:00 UTC, must not show on
        // the receipt, which keeps the date of the sale.
        fields.cancelledAt = instantAt("2024-03-05T18:00:00Z");
        fields.cancellationStockMode = CancellationStockMode::kept;
    }
    return Sale(std::move(fields));
}

struct ReceiptCase {
    const char* what;
    Sale sale;
    // The enumerator's numeric value is used below as the number of columns.
    ReceiptWidth width;
    QStringList expected;
};

TEST(ReceiptLayout, ReceiptsReadAsTheShopExpects) {
    const Product palta = product(QStringLiteral("Palta Hass"), ProductType::weighed, 5990);
    const Product pan = product(QStringLiteral("Pan amasado"), ProductType::standard, 1190);
    // Longer than 32 columns, so its name has to wrap between words.
    const Product longName =
        product(QStringLiteral("Detergente líquido concentrado para ropa de color Marca Económica 3 litros"),
                ProductType::standard, 12990);
    // 17:07 UTC is 14:07 in Santiago in March (UTC-3), the zone the tests run in.
    const QDateTime local = QDateTime(QDate(2024, 3, 5), QTime(14, 7), QTimeZone("America/Santiago"));

    // In the first case 750 g at $5.990 a kilogram is 4492,5 and rounds to $4.493; with two breads
    // at $1.190 the exact total is $6.873. Cash is rounded to tens, $6.870, which leaves $3.130 of
    // change from $10.000. Card and transfer pay the exact total and get a single "Total" row. The
    // cash case without a received amount drops "Recibido" and "Vuelto" but still prints a
    // rounding of $0. A free amount has no quantity row: its price stands on the last row of its
    // name.
    const ReceiptCase cases[] = {
        {"units and a weighed line, cash with change, 58 mm",
         stored({productLine(palta, 750), productLine(pan, 2)}, PaymentMethod::cash, 10000),
         ReceiptWidth::columns32,
         {
             "      Minimarket Don Pepe",
             "        RUT 76.123.456-7",
             "     Av. Grecia 1234, Ñuñoa",
             "      Tel. +56 9 1234 5678",
             "--------------------------------",
             "Venta N° 1234",
             "Fecha: 05/03/2024 14:07",
             "--------------------------------",
             "Palta Hass",
             "  0,750 kg x $5.990/kg    $4.493",
             "Pan amasado",
             "  2 x $1.190              $2.380",
             "--------------------------------",
             "Total exacto              $6.873",
             "Redondeo                     $-3",
             "Total a pagar             $6.870",
             "Recibido                 $10.000",
             "Vuelto                    $3.130",
             "Medio de pago           Efectivo",
             "--------------------------------",
             "     Gracias por su compra",
             "Comprobante sin valor tributario",
         }},
        {"a free amount paid by card, 80 mm",
         stored({productLine(pan, 1), customLine(QStringLiteral("Recarga celular"), 5000)},
                PaymentMethod::card),
         ReceiptWidth::columns48,
         {
             "              Minimarket Don Pepe",
             "                RUT 76.123.456-7",
             "             Av. Grecia 1234, Ñuñoa",
             "              Tel. +56 9 1234 5678",
             "------------------------------------------------",
             "Venta N° 1234",
             "Fecha: 05/03/2024 14:07",
             "------------------------------------------------",
             "Pan amasado",
             "  1 x $1.190                              $1.190",
             "Recarga celular                           $5.000",
             "------------------------------------------------",
             "Total                                     $6.190",
             "Medio de pago                            Tarjeta",
             "------------------------------------------------",
             "             Gracias por su compra",
             "        Comprobante sin valor tributario",
         }},
        {"a cancelled transfer, cash lines left out",
         stored({customLine(QStringLiteral("Varios"), 990)}, PaymentMethod::transfer, std::nullopt, true),
         ReceiptWidth::columns32,
         {
             "            ANULADA",
             "--------------------------------",
             "      Minimarket Don Pepe",
             "        RUT 76.123.456-7",
             "     Av. Grecia 1234, Ñuñoa",
             "      Tel. +56 9 1234 5678",
             "--------------------------------",
             "Venta N° 1234",
             "Fecha: 05/03/2024 14:07",
             "--------------------------------",
             "Varios                      $990",
             "--------------------------------",
             "Total                       $990",
             "Medio de pago      Transferencia",
             "--------------------------------",
             "     Gracias por su compra",
             "Comprobante sin valor tributario",
         }},
        {"long names wrap and amounts stay whole, cash without a received amount",
         stored({productLine(longName, 10),
                 customLine(QStringLiteral("Encargo de torta de cumpleaños con velas y tarjeta"), 25000)},
                PaymentMethod::cash),
         ReceiptWidth::columns32,
         {
             "      Minimarket Don Pepe",
             "        RUT 76.123.456-7",
             "     Av. Grecia 1234, Ñuñoa",
             "      Tel. +56 9 1234 5678",
             "--------------------------------",
             "Venta N° 1234",
             "Fecha: 05/03/2024 14:07",
             "--------------------------------",
             "Detergente líquido concentrado",
             "para ropa de color Marca",
             "Económica 3 litros",
             "  10 x $12.990          $129.900",
             "Encargo de torta de cumpleaños",
             "con velas y tarjeta      $25.000",
             "--------------------------------",
             "Total exacto            $154.900",
             "Redondeo                      $0",
             "Total a pagar           $154.900",
             "Medio de pago           Efectivo",
             "--------------------------------",
             "     Gracias por su compra",
             "Comprobante sin valor tributario",
         }},
    };

    for (const ReceiptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = receiptLines(c.sale, shop, local, c.width);
        // Joined into one text so that a failure shows the full receipt, including a row that is
        // missing or extra. Centred rows carry no trailing spaces, and an odd gap leaves the
        // smaller half on the left: 19 letters in 32 columns start after 6 spaces.
        EXPECT_EQ(lines.join(u'\n').toStdString(), c.expected.join(u'\n').toStdString());
        for (const QString& line : lines) {
            // A row wider than the paper would be broken by the printer and spoil the columns.
            // QString counts UTF-16 units, so "ñ" is one column here.
            EXPECT_LE(line.size(), static_cast<int>(c.width)) << line.toStdString();
        }
    }
}

TEST(ReceiptLayout, AShopWithoutRutAddressPhoneOrFooterLeavesThoseLinesOut) {
    // Empty strings stand for details the shop has not filled in.
    const ReceiptShop bare{
        .name = QStringLiteral("Kiosco"), .rut = {}, .address = {}, .phone = {}, .footer = {}};
    const QStringList lines =
        receiptLines(stored({customLine(QStringLiteral("Pan"), 500)}, PaymentMethod::card), bare,
                     QDateTime(QDate(2024, 3, 5), QTime(14, 7)), ReceiptWidth::columns32);
    // With no RUT, address or phone, the rule comes straight after the name, with no blank rows in
    // between. "Kiosco" has 6 letters, so 13 spaces centre it in 32 columns.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("             Kiosco"),
                                            QStringLiteral("--------------------------------"),
                                            QStringLiteral("Venta N° 1234")}));
    // Without a footer the tax notice follows the last rule directly; it is the one closing row
    // that does not depend on the shop.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("--------------------------------"),
                                                        QStringLiteral("Comprobante sin valor tributario")}));
}

} // namespace
