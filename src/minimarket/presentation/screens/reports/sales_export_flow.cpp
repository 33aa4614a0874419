/*
 * Runs a sales export from start to finish as one coroutine: period, file, progress, notice. Each
 * dialog is awaited, and the screen may be destroyed during any of these waits, so it is held by a
 * QPointer and tested again after each one. The progress box is a child of the screen and can
 * vanish with it, so it is guarded in the same way. The choices gathered on the way travel in a
 * single request.
 */
#include "minimarket/presentation/screens/reports/sales_export_flow.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/exports/export_files.h"
#include "minimarket/presentation/screens/reports/report_period_dialog.h"
#include "screens/components/dialog_frame.h"
#include "shell/dialogs.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/screen.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// A window-modal box with the export's progress; it has no buttons: the export is not stopped halfway.
class ExportProgressDialog : public QDialog {
public:
    explicit ExportProgressDialog(QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("exportProgressDialog"));
        DialogFrame frame(this, QStringLiteral("Exportando ventas…"));
        _bar = new QProgressBar(this);
        _bar->setObjectName(QStringLiteral("exportProgressBar"));
        _bar->setRange(0, 100);
        _bar->setValue(0);
        frame.body()->addWidget(_bar);
        setMinimumWidth(320);
    }

    // Takes a share from 0 to 1 and cuts off the fraction of a percent: 0.999 shows 99, and 100
    // appears only at 1.
    void setShare(double done) { _bar->setValue(static_cast<int>(done * 100)); }
    // Closing by hand (Escape) would not stop the export; the box stays until it ends.
    void reject() override {}

private:
    QProgressBar* _bar;
};

} // namespace

ExportFileDialog::ExportFileDialog(ReportRange range, ExportFormat format, QWidget* parent)
    : QFileDialog(parent) {
    setObjectName(QStringLiteral("exportFileDialog"));
    setWindowTitle(QStringLiteral("Guardar exportación"));
    // Qt's own dialog: the same on every desktop, and one that tests can drive.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    setFileMode(QFileDialog::AnyFile);
    const bool workbook = format == ExportFormat::workbook;
    setNameFilter(workbook ? QStringLiteral("Libro de Excel (*.xlsx)")
                           : QStringLiteral("Archivos CSV (*.csv)"));
    // Added by Qt when the typed name has no suffix.
    setDefaultSuffix(workbook ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may name no documents folder, or one that was never created; the home folder
    // then takes its place.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    setDirectory(folder);
    selectFile(range.exportBaseName() + (workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
}

std::optional<QString> ExportFileDialog::answer() const {
    const QStringList files = selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) {
        return std::nullopt;
    }
    return files.first();
}

QCoro::Task<> exportSalesFrom(QPointer<Screen> screen, std::optional<ReportRange> month) {
    if (!screen) {
        co_return;
    }
    ReportPeriodDialog::Answer request;
    if (month) {
        // With the month given there is no period dialog, and the format keeps the default of
        // Answer, a workbook.
        request.range = *month;
    } else {
        const auto answer = co_await showDialog(
            new ReportPeriodDialog(ReportPeriodDialog::Purpose::exportSales, QDate::currentDate(), screen));
        if (!answer || !screen) {
            co_return;
        }
        request = *answer;
    }
    const std::optional<QString> path =
        co_await showDialog(new ExportFileDialog(request.range, request.format, screen));
    if (!path || !screen) {
        co_return;
    }

    auto* model = &screen->registry().get<MinimarketSalesController>();
    Notices* notices = &screen->notices();
    // Parented to the screen, so destroying the screen destroys the box and clears this pointer.
    QPointer<ExportProgressDialog> progress = new ExportProgressDialog(screen);
    // open() returns at once, unlike exec(), so the coroutine goes on to start the export while
    // the box is shown.
    progress->open();
    // The call is made apart from its co_await: GCC 12 may destroy the temporaries of a co_await
    // expression twice, and these own memory.
    QCoro::Task<std::optional<FileWriteFailure>> exporting =
        exportSales(model, request.range, request.format, *path, [progress](double done) {
            // Progress can still be reported after the box has gone with its screen.
            if (progress) {
                progress->setShare(done);
            }
        });
    const std::optional<FileWriteFailure> failure = co_await std::move(exporting);
    if (progress) {
        // hide() does not pass through reject(). close() would, and since reject() does nothing
        // here the box would stay open.
        progress->hide();
        progress->deleteLater();
    }
    // The export has ended by now; without its screen there is nowhere to show the outcome, and
    // notices must not be touched.
    if (!screen) {
        co_return;
    }
    if (failure) {
        notices->show(failure->sentence, NoticeKind::failure);
    } else if (request.format == ExportFormat::workbook) {
        notices->show(QStringLiteral("Ventas exportadas a ") + QFileInfo(*path).fileName(),
                      NoticeKind::success);
    } else {
        QString base = QFileInfo(*path).fileName();
        // Drops the four characters of ".csv" in either case: "mayo.CSV" becomes "mayo", and the
        // notice names "mayo_….csv". A name with another ending is kept whole.
        if (base.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
            base.chop(4);
        }
        notices->show(QStringLiteral("Ventas exportadas en tres archivos CSV: ") + base +
                          QStringLiteral("_….csv"),
                      NoticeKind::success);
    }
}
