#include "minimarket/presentation/exports/sales_export_job.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/exports/export_files.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/reports/sales_in_steps.h"

#include <QCoro/QCoroThread>
#include <QThread>
#include <memory>

namespace {

// Reading the lines is most of the work; writing the files the rest.
constexpr double readShare = 0.8;

} // namespace

QCoro::Task<std::optional<FileWriteFailure>> exportSales(MinimarketSalesController* model, ReportRange range,
                                                         ExportFormat format, QString path,
                                                         std::function<void(double)> progress) {
    const SaleSummaryList sales = model->sales();
    auto builder = std::make_shared<SalesExportBuilder>(range);
    // The call is made apart from its co_await: GCC 12 may destroy the temporaries of a co_await
    // expression twice, and these own memory.
    QCoro::Task<StepsOutcome> reading = readSalesInSteps(
        model, sales, salesInRange(sales, range), [builder](const Sale& sale) { builder->add(sale); },
        [progress](double done) {
            if (progress) {
                progress(done * readShare);
            }
        });
    const StepsOutcome read = co_await std::move(reading);
    if (read.failure) {
        co_return FileWriteFailure{QStringLiteral("No se pudieron leer las ventas: ") +
                                   failureSentence(read.failure)};
    }

    auto sheets = std::make_shared<std::vector<ExportSheet>>(std::move(*builder).takeSheets());
    builder.reset();
    auto outcome = std::make_shared<std::optional<FileWriteFailure>>();
    std::unique_ptr<QThread> writer(
        QThread::create([sheets = std::move(sheets), outcome, format, path]() mutable {
            // The rows of a year are freed here too, not on the window's thread when the job ends.
            const std::vector<ExportSheet> written = std::move(*sheets);
            sheets.reset();
            *outcome = format == ExportFormat::workbook ? writeWorkbook(written, path)
                                                        : writeCsvFiles(written, path);
        }));
    writer->start();
    QCoro::Task<bool> writing = qCoro(writer.get()).waitForFinished();
    co_await std::move(writing);
    if (progress) {
        progress(1.0);
    }
    co_return *outcome;
}
