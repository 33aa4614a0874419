/*
 * Shows a notice that camera scanning is unavailable and hands its caller an empty result. The
 * showing function creates the sheet and returns the task from showDialog unchanged, so callers
 * must treat "no code" as the normal outcome.
 */
#include "screens/components/barcode_scanner_sheet.h"

#include "shell/dialogs.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BarcodeScannerSheet::BarcodeScannerSheet(QWidget* parent)
    : QDialog(parent) {
    // One text serves as both window title and heading.
    const QString title = QStringLiteral("Escáner no disponible");
    setObjectName(QStringLiteral("barcodeScannerSheet"));
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("scannerTitleLabel"));
    theme::setTextStyle(heading, theme::TextStyle::title);

    auto* message = new QLabel(
        QStringLiteral(
            "El escáner de cámara no está disponible en esta plataforma. Ingresa el código manualmente."),
        this);
    message->setObjectName(QStringLiteral("scannerMessageLabel"));
    message->setWordWrap(true);
    theme::setTextStyle(message, theme::TextStyle::bodyMuted);

    auto* acceptButton = new QPushButton(QStringLiteral("Aceptar"), this);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    theme::setButtonRole(acceptButton, theme::ButtonRole::text);
    acceptButton->setDefault(true);
    // The button rejects, as Escape does, since the sheet has no result that could be accepted.
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(message);
    layout->addLayout(buttons);
    // The bounds keep the wrapped message from becoming a narrow column or one very long line.
    setMinimumWidth(360);
    setMaximumWidth(520);
}

QCoro::Task<std::optional<QString>> showBarcodeScannerSheet(QWidget* context) {
    // The sheet has `context` as its parent, so destroying that widget destroys an open sheet too.
    return showDialog(new BarcodeScannerSheet(context));
}
