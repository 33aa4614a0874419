#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/exports/export_files.h"
#include "minimarket/presentation/exports/sales_export.h"
#include "minimarket/presentation/exports/sales_export_job.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "support/file_access.h"
#include "support/finish_task.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A sale with a fixed number, so that the files it goes to can be compared as bytes.
Sale numbered(std::int64_t number, Sale sale, std::optional<std::int64_t> received = std::nullopt) {
    SaleFields fields = sale.fields();
    fields.id = SaleId(QStringLiteral("venta-%1").arg(number));
    fields.number = number;
    fields.cashReceivedPesos = received;
    return Sale(std::move(fields));
}

Product weighed(const QString& name, std::int64_t pricePerKilogram) {
    return ProductSeed(name)
        .type(ProductType::weighed)
        .price(pricePerKilogram)
        .code(QStringLiteral("2000123"))
        .build();
}

// Two days of November in Santiago (UTC-3), newest first: a cash sale with its rounding, a cancelled
// sale, a card sale of a weighed product and a name with a separator in it, and a transfer.
std::vector<Sale> novemberSales() {
    const Product bread = ProductSeed(QStringLiteral("Pan amasado")).price(200).build();
    const Product tea = ProductSeed(QStringLiteral("Té; Ceylán \"premium\"")).price(2490).build();
    const Product avocado = weighed(QStringLiteral("Plátano"), 1990);
    return {
        numbered(4,
                 makeSale({productLine(bread, 3), customLine(QStringLiteral("Varios"), 136)},
                          instantAt("2026-11-03T23:45:00Z"), PaymentMethod::cash),
                 2000),
        cancelled(numbered(
            3, makeSale({productLine(tea, 1)}, instantAt("2026-11-03T15:00:00Z"), PaymentMethod::card))),
        numbered(2, makeSale({productLine(avocado, 250), productLine(tea, 2)},
                             instantAt("2026-11-02T12:30:00Z"), PaymentMethod::card)),
        numbered(
            1, makeSale({productLine(bread, 5)}, instantAt("2026-11-02T11:05:00Z"), PaymentMethod::transfer)),
    };
}

std::vector<ExportSheet> sheetsOf(ReportRange range, const std::vector<Sale>& newestFirst) {
    SalesExportBuilder builder(range);
    for (auto sale = newestFirst.rbegin(); sale != newestFirst.rend(); ++sale) {
        builder.add(*sale);
    }
    return std::move(builder).takeSheets();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The workbook as openpyxl reads it: per sheet, per row, per cell its value (dates in ISO form), its
// type, its number format and whether it is bold.
nlohmann::json readWorkbook(const QString& path) {
    const char* script = R"py(
import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"names": book.sheetnames, "sheets": {}}
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if isinstance(v, datetime.datetime):
                v = (v + datetime.timedelta(microseconds=500000)).replace(microsecond=0).isoformat()
            cells.append({"v": v, "t": c.data_type, "f": c.number_format, "b": bool(c.font and c.font.b)})
        rows.append(cells)
    out["sheets"][sheet.title] = rows
print(json.dumps(out))
)py";
    QProcess python;
    // The system's Python, which has openpyxl (a user's own Python on the path may lack it).
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                ? QStringLiteral("/usr/bin/python3")
                                : QStringLiteral("python3");
    python.start(program, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

const char* const pesosFormat = "\"$\"#,##0";

class SalesExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        const std::vector<Sale> sales = novemberSales();
        for (const Sale& sale : sales) {
            for (const SaleLine& line : sale.lines()) {
                if (line.productId() && !seeded.contains(line.productId()->value())) {
                    seeded.insert(line.productId()->value());
                    execSql(*store,
                            "INSERT INTO products (id, name, product_type, stock_unit, sale_price_pesos, "
                            "stock_tracking, created_at, updated_at) VALUES (?, ?, ?, ?, 1, 0, 't', 't')",
                            {line.productId()->value(), line.label(),
                             QString::fromLatin1(storedName(*line.productTypeSnapshot()).data()),
                             QString::fromLatin1(storedName(*line.stockUnitSnapshot()).data())});
                }
            }
        }
        storeSales(*store, sales);
    }

    TempStore store;
    QTemporaryDir out;
    QSet<QString> seeded;
};

} // namespace

// The workbook of a month, read back by openpyxl: its three sheets, real dates, amounts as whole numbers
// shown "$1.990", and every figure the reports' own.
TEST_F(SalesExportTest, TheWorkbookHoldsTheReportsFiguresAsRealExcelTypes) {
    MinimarketSalesController model(*store);
    finish(model.loadSales());
    const QString path = out.filePath(QStringLiteral("brenlo_ventas_2026-11.xlsx"));
    std::vector<double> progress;
    const auto failure =
        finish(exportSales(&model, ReportRange::month(QDate(2026, 11, 5)), ExportFormat::workbook, path,
                           [&](double done) { progress.push_back(done); }));
    ASSERT_FALSE(failure) << failure->sentence.toStdString();
    EXPECT_FALSE(QFile::exists(temporaryPathFor(path)));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);

    const nlohmann::json book = readWorkbook(path);
    ASSERT_FALSE(book.is_null());
    EXPECT_EQ(book["names"], nlohmann::json({"Resumen diario", "Ventas", "Líneas"}));

    // One row per day of November, then the totals; the figures are the daily report's.
    const nlohmann::json& daily = book["sheets"]["Resumen diario"];
    ASSERT_EQ(daily.size(), 1U + 30U + 1U);
    EXPECT_EQ(daily[0][0]["v"], "Fecha");
    EXPECT_TRUE(daily[0][0]["b"]);
    const std::vector<ReportGroup> days = groupSales(model.sales(), ReportPeriod::day);
    for (std::size_t d = 0; d < 30; ++d) {
        const nlohmann::json& row = daily[d + 1];
        const QDate date(2026, 11, static_cast<int>(d) + 1);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(row[0]["v"], date.toString(Qt::ISODate).toStdString() + "T00:00:00");
        EXPECT_EQ(row[0]["t"], "d");
        EXPECT_EQ(row[0]["f"], "dd-mm-yyyy");
        const auto group =
            std::find_if(days.begin(), days.end(), [&](const ReportGroup& g) { return g.key == date; });
        const ReportFigures figures = group != days.end() ? group->figures : ReportFigures{};
        EXPECT_EQ(row[1]["v"], figures.count);
        const std::int64_t expected[] = {figures.charged, figures.gross, figures.net(), figures.tax()};
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(row[3 + c]["v"], expected[c]) << c;
            EXPECT_EQ(row[3 + c]["t"], "n");
            EXPECT_EQ(row[3 + c]["f"], pesosFormat);
        }
        EXPECT_EQ(row[10]["v"], figures.rounding);
        // The payment methods split the takings.
        EXPECT_EQ(row[7]["v"].get<std::int64_t>() + row[8]["v"].get<std::int64_t>() +
                      row[9]["v"].get<std::int64_t>(),
                  figures.charged);
    }
    const std::vector<ReportGroup> months = groupSales(model.sales(), ReportPeriod::month);
    ASSERT_EQ(months.size(), 1U);
    const ReportFigures& month = months[0].figures;
    const nlohmann::json& totals = daily.back();
    EXPECT_EQ(totals[0]["v"], "Total");
    EXPECT_TRUE(totals[3]["b"]);
    EXPECT_EQ(totals[1]["v"], month.count);
    EXPECT_EQ(totals[2]["v"], 1);
    const std::int64_t monthFigures[] = {month.charged, month.gross, month.net(), month.tax()};
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(totals[3 + c]["v"], monthFigures[c]) << c;
        EXPECT_EQ(totals[3 + c]["f"], pesosFormat);
    }

    // Every sale, oldest first, the cancelled one marked; the totals leave it out.
    const nlohmann::json& sales = book["sheets"]["Ventas"];
    ASSERT_EQ(sales.size(), 1U + 4U + 1U);
    EXPECT_EQ(sales[1][0]["v"], "2026-11-02T08:05:00");
    EXPECT_EQ(sales[1][0]["t"], "d");
    EXPECT_EQ(sales[1][0]["f"], "dd-mm-yyyy hh:mm");
    // The sale by the number the store gave it.
    EXPECT_EQ(sales[1][1]["v"], model.sales()[model.sales().size() - 1].number);
    EXPECT_EQ(sales[1][1]["t"], "n");
    EXPECT_EQ(sales[1][6]["v"], "Transferencia");
    EXPECT_EQ(sales[3][8]["v"], "Anulada");
    EXPECT_EQ(sales[4][7]["v"], 2000); // received in cash
    EXPECT_EQ(sales[4][7]["f"], pesosFormat);
    EXPECT_EQ(sales.back()[2]["v"], month.charged);
    EXPECT_EQ(sales.back()[3]["v"], month.gross);

    // The lines of the counted sales: a weighed product in kilograms, accents as they are.
    const nlohmann::json& lines = book["sheets"]["Líneas"];
    ASSERT_EQ(lines.size(), 1U + 5U + 1U);
    EXPECT_EQ(lines[0][2]["v"], "Código");
    EXPECT_EQ(lines[1][0]["v"], sales[1][1]["v"]) << "the line names its sale by the sale's number";
    EXPECT_EQ(lines[1][1]["v"], "Pan amasado");
    EXPECT_EQ(lines[1][3]["v"], 5);
    EXPECT_EQ(lines[2][1]["v"], "Plátano");
    EXPECT_EQ(lines[2][3]["v"], 0.25);
    EXPECT_EQ(lines[2][3]["f"], "0.000");
    EXPECT_EQ(lines[2][4]["v"], "kg");
    EXPECT_EQ(lines[2][5]["v"], 1990);
    EXPECT_EQ(lines.back()[6]["v"], month.gross);
}

// The CSV files of two days, byte for byte: a byte-order mark, ";" between fields, a decimal comma,
// accents in UTF-8, a field with ";" or quotes quoted.
TEST_F(SalesExportTest, CsvFilesAreWhatOtherProgramsRead) {
    const ReportRange range{QDate(2026, 11, 2), QDate(2026, 11, 3)};
    const QString chosen = out.filePath(range.exportBaseName() + QStringLiteral(".csv"));
    ASSERT_FALSE(writeCsvFiles(sheetsOf(range, novemberSales()), chosen));
    const QString base = out.filePath(QStringLiteral("brenlo_ventas_2026-11-02_a_2026-11-03"));
    EXPECT_FALSE(QFile::exists(chosen));

    EXPECT_EQ(fileBytes(base + QStringLiteral("_resumen_diario.csv")),
              QByteArray("\xEF\xBB\xBF"
                         "Fecha;Ventas;Anuladas;Total cobrado;Ventas brutas;Neto;IVA 19 %;Efectivo;Tarjeta;"
                         "Transferencia;Redondeo efectivo\r\n"
                         "02-11-2026;2;0;6478;6478;5444;1034;0;5478;1000;0\r\n"
                         "03-11-2026;1;1;740;736;618;118;740;0;0;4\r\n"
                         "Total;3;1;7218;7214;6062;1152;740;5478;1000;4\r\n"));
    EXPECT_EQ(
        fileBytes(base + QStringLiteral("_ventas.csv")),
        QByteArray("\xEF\xBB\xBF"
                   "Fecha y hora;Venta;Total cobrado;Ventas brutas;Neto;IVA 19 %;Medio de pago;Recibido;"
                   "Estado\r\n"
                   "02-11-2026 08:05;1;1000;1000;840;160;Transferencia;;Finalizada\r\n"
                   "02-11-2026 09:30;2;5478;5478;4603;875;Tarjeta;;Finalizada\r\n"
                   "03-11-2026 12:00;3;2490;2490;2092;398;Tarjeta;;Anulada\r\n"
                   "03-11-2026 20:45;4;740;736;618;118;Efectivo;2000;Finalizada\r\n"
                   "Total (sin anuladas);;7218;7214;6062;1152;;;\r\n"));
    EXPECT_EQ(fileBytes(base + QStringLiteral("_lineas.csv")),
              QByteArray("\xEF\xBB\xBF"
                         "Venta;Producto;Código;Cantidad;Unidad;Precio unitario;Subtotal\r\n"
                         "1;Pan amasado;;5;un.;200;1000\r\n"
                         "2;Plátano;2000123;0,250;kg;1990;498\r\n"
                         "2;\"Té; Ceylán \"\"premium\"\"\";;2;un.;2490;4980\r\n"
                         "4;Pan amasado;;3;un.;200;600\r\n"
                         "4;Varios;;;;;136\r\n"
                         "Total;;;;;;7214\r\n"));
}

// Once a line of the period has a cost, the daily summary adds the cost of goods sold, the profit, the
// margin over the lines with a cost and how many lines have none, as the reports work them out; a day
// without a costed line has no margin.
TEST_F(SalesExportTest, TheDailySummaryShowsCostAndProfitOnceTheShopRecordsCosts) {
    const Product rice = ProductSeed(QStringLiteral("Arroz")).price(1190).cost(800).build();
    const Product bread = ProductSeed(QStringLiteral("Pan")).price(200).build();
    const std::vector<Sale> sales{
        numbered(2,
                 makeSale({productLine(bread, 2)}, instantAt("2026-11-03T15:00:00Z"), PaymentMethod::card)),
        numbered(1, makeSale({productLine(rice, 2), productLine(bread, 1)}, instantAt("2026-11-02T15:00:00Z"),
                             PaymentMethod::card)),
    };
    const ReportRange range{QDate(2026, 11, 2), QDate(2026, 11, 3)};
    const QString chosen = out.filePath(QStringLiteral("ventas.csv"));
    ASSERT_FALSE(writeCsvFiles(sheetsOf(range, sales), chosen));

    ReportFigures first;
    first.add(summaryOf(sales[1]));
    ReportFigures all = first;
    all.add(summaryOf(sales[0]));
    ASSERT_EQ(first.cost, 1600);
    ASSERT_EQ(first.linesWithoutCost, 1);
    const QString firstMargin = QString::number(*first.margin() * 100.0, 'f', 1).replace(u'.', u',');
    const QString allMargin = QString::number(*all.margin() * 100.0, 'f', 1).replace(u'.', u',');
    const QStringList rows =
        QString::fromUtf8(fileBytes(out.filePath(QStringLiteral("ventas_resumen_diario.csv"))).mid(3))
            .split(QStringLiteral("\r\n"));
    EXPECT_TRUE(rows[0].endsWith(
        QStringLiteral(";Redondeo efectivo;Costo de ventas;Utilidad;Margen %;Líneas sin costo")));
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral(";0;1600;%1;%2;1").arg(first.profit()).arg(firstMargin)))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(";0;0;%1;;1").arg(netOfGross(400)))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral(";0;1600;%1;%2;2").arg(all.profit()).arg(allMargin)))
        << rows[3].toStdString();
}

// A folder that refuses the file, or a disk that fills while it is written: a clear sentence, nothing
// under the chosen name (or what stood there before, untouched) and no temporary file left.
TEST_F(SalesExportTest, AFolderThatRefusesOrADiskThatFillsLeavesNoHalfWrittenFile) {
    const ReportRange range = ReportRange::month(QDate(2026, 11, 1));
    const std::vector<ExportSheet> sheets = sheetsOf(range, novemberSales());
    struct Case {
        const char* what;
        ExportFormat format;
        bool fullDisk;
        const char* says;
    };
    const Case cases[] = {
        {"workbook, read-only folder", ExportFormat::workbook, false, "no permite escribir"},
        {"csv, read-only folder", ExportFormat::csv, false, "no permite escribir"},
        {"workbook, full disk", ExportFormat::workbook, true, "el disco está lleno"},
        {"csv, full disk", ExportFormat::csv, true, "el disco está lleno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const bool workbook = c.format == ExportFormat::workbook;
        const QString chosen = folder.filePath(workbook ? QStringLiteral("brenlo_ventas_2026-11.xlsx")
                                                        : QStringLiteral("brenlo_ventas_2026-11.csv"));
        const QString written = workbook ? chosen : csvPathFor(chosen, sheets[0]);
        // An earlier export under the same name stays as it was.
        {
            QFile earlier(written);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier export");
        }
        const FileState before = FileState::of(written);
        std::optional<FileWriteFailure> failure;
        if (c.fullDisk) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), temporaryPathFor(written)));
            failure = workbook ? writeWorkbook(sheets, chosen) : writeCsvFiles(sheets, chosen);
        } else {
            ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
            PermissionBitsEnforced enforced;
            failure = workbook ? writeWorkbook(sheets, chosen) : writeCsvFiles(sheets, chosen);
        }
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->sentence.contains(QString::fromUtf8(c.says))) << failure->sentence.toStdString();
        EXPECT_TRUE(failure->sentence.contains(QFileInfo(written).fileName()))
            << failure->sentence.toStdString();
        EXPECT_EQ(FileState::of(written), before);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1);
    }
}

// A long export works in steps: the event loop runs between them (the window repaints, other timers
// fire) and the progress climbs to the end.
TEST(SalesExportSteps, ALongExportLetsTheWindowRunBetweenSteps) {
    TempStore store;
    std::vector<Sale> sales;
    for (int i = 0; i < 3000; ++i) {
        sales.push_back(saleAt("2026-11-15T15:00:00Z", PaymentMethod::card, 1000 + i));
    }
    storeSales(*store, sales);
    MinimarketSalesController model(*store);
    finish(model.loadSales());
    QTemporaryDir folder;

    int turns = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
    ticking.start(0);
    std::vector<double> progress;
    const auto failure = finish(exportSales(&model, ReportRange::month(QDate(2026, 11, 1)), ExportFormat::csv,
                                            folder.filePath(QStringLiteral("ventas.csv")),
                                            [&](double done) { progress.push_back(done); }));
    ASSERT_FALSE(failure);
    EXPECT_GE(turns, 2);
    // At least one step ended before the sales were all read.
    EXPECT_GE(std::count_if(progress.begin(), progress.end(), [](double done) { return done < 0.75; }), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    // Written step by step as it was read: one header, every sale once and in order, the totals last.
    const QString chosen = folder.filePath(QStringLiteral("ventas.csv"));
    const QStringList rows =
        QString::fromUtf8(fileBytes(folder.filePath(QStringLiteral("ventas_ventas.csv"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + 3000 + 1);
    EXPECT_TRUE(
        rows[0].endsWith(QStringLiteral("Fecha y hora;Venta;Total cobrado;Ventas brutas;Neto;IVA 19 %;"
                                        "Medio de pago;Recibido;Estado")));
    const SaleSummaryList& listed = model.sales();
    for (int row = 1; row <= 3000; ++row) {
        ASSERT_EQ(rows[row].section(u';', 1, 1).toUInt(),
                  listed[listed.size() - static_cast<std::size_t>(row)].number)
            << row;
    }
    EXPECT_TRUE(rows.back().startsWith(QStringLiteral("Total (sin anuladas);")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}
