#include "minimarket/presentation/screens/counter/scan_code_action.h"

#include "minimarket/presentation/formatters/failure_sentence.h"
#include "screens/components/barcode_scanner_sheet.h"
#include "shell/icons.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "shell/screen.h"
#include "shell/theme.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <exception>
#include <optional>

namespace {

// The field belongs to the screen, so it is still there whenever the screen is.
QCoro::Task<> scanInto(Screen* screen, QLineEdit* field) {
    QPointer<Screen> self(screen);
    std::optional<QString> code;
    std::exception_ptr failure;
    try {
        code = co_await showBarcodeScannerSheet(screen);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        screen->notices().show(QStringLiteral("No se pudo abrir el escáner: ") + failureSentence(failure),
                               NoticeKind::failure);
    } else if (code) {
        field->setText(*code);
    }
}

} // namespace

void addScanCodeAction(Screen* screen, QLineEdit* field) {
    auto* scan = field->addAction(icons::icon("qr_code_scanner", theme::colors().onSurfaceVariant),
                                  QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setToolTip(QStringLiteral("Escanear código"));
    // Started, not awaited: the scan checks that the screen is still there before it touches it.
    QObject::connect(scan, &QAction::triggered, screen,
                     [screen, field] { runDetached(scanInto(screen, field), screen->notices()); });
}
