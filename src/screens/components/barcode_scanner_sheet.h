#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

// The program has no camera scanner: the sheet says so, and the caller's own code field is where the
// code gets typed.
class BarcodeScannerSheet : public QDialog {
    Q_OBJECT

public:
    explicit BarcodeScannerSheet(QWidget* parent);

    std::optional<QString> answer() const { return std::nullopt; }
};

// The one way screens ask for a scanned code. Ends when the sheet is closed, in whatever way, and never
// with a code.
QCoro::Task<std::optional<QString>> showBarcodeScannerSheet(QWidget* context);
