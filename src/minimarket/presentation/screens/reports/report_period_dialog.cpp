/*
 * Lets the user choose a period and, for an export, a file format, and turns the fields into one
 * Answer. The constructor builds the fields, _showKind() fits them to the chosen kind, and
 * _tryAccept() checks them when the filled button is clicked. The answer is stored only after the
 * check passes, so it stays empty when the dialog is cancelled.
 */
#include "minimarket/presentation/screens/reports/report_period_dialog.h"

#include "screens/components/dialog_frame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The values are stored as item data and also serve as positions in the kind box, so the items
// must be added in this order.
enum Kind { day, month, range };

QDateEdit* dateEdit(const char* objectName, QDate date, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return edit;
}

} // namespace

ReportPeriodDialog::ReportPeriodDialog(Purpose purpose, QDate today, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("reportPeriodDialog"));
    const bool exporting = purpose == Purpose::exportSales;
    DialogFrame frame(this, exporting ? QStringLiteral("Exportar ventas") : QStringLiteral("Más vendidos"));

    _kind = new QComboBox(this);
    _kind->setObjectName(QStringLiteral("periodKindBox"));
    _kind->addItem(QStringLiteral("Un día"), day);
    _kind->addItem(QStringLiteral("Un mes"), month);
    _kind->addItem(QStringLiteral("Rango de días"), range);
    // Uses the enum value as an index: month is 1, the second item added.
    _kind->setCurrentIndex(month);
    _from = dateEdit("fromDateEdit", today, this);
    _to = dateEdit("toDateEdit", today, this);
    _toLabel = new QLabel(QStringLiteral("Hasta"), this);

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Período"), _kind);
    form->addRow(QStringLiteral("Desde"), _from);
    form->addRow(_toLabel, _to);
    // For best sellers _format stays null, which _tryAccept() tests before reading it.
    if (exporting) {
        _format = new QComboBox(this);
        _format->setObjectName(QStringLiteral("exportFormatBox"));
        _format->addItem(QStringLiteral("Excel (.xlsx)"), static_cast<int>(ExportFormat::workbook));
        _format->addItem(QStringLiteral("CSV (un archivo por hoja)"), static_cast<int>(ExportFormat::csv));
        form->addRow(QStringLiteral("Formato"), _format);
    }
    frame.body()->addLayout(form);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("periodErrorLabel"));
    _error->setWordWrap(true);
    theme::setTextStyle(_error, theme::TextStyle::error);
    _error->hide();
    frame.body()->addWidget(_error);

    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    QPushButton* accept = frame.addAction(exporting ? QStringLiteral("Exportar") : QStringLiteral("Ver"),
                                          "acceptPeriodButton", theme::ButtonRole::filled);
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, &ReportPeriodDialog::_tryAccept);
    connect(_kind, &QComboBox::currentIndexChanged, this, &ReportPeriodDialog::_showKind);
    // The starting kind was set before the signal was connected, so the first layout needs this
    // direct call. It must come after all the fields, the error label included, have been made.
    _showKind();
}

void ReportPeriodDialog::_showKind() {
    const bool isRange = _kind->currentData().toInt() == range;
    // "Desde" serves all three kinds: the day itself, a date in the month, or the start of the
    // range.
    _to->setVisible(isRange);
    _toLabel->setVisible(isRange);
    _from->setDisplayFormat(_kind->currentData().toInt() == month ? QStringLiteral("MM-yyyy")
                                                                  : QStringLiteral("dd-MM-yyyy"));
    // The message concerns a range that may no longer be the one asked for.
    _error->hide();
}

void ReportPeriodDialog::_tryAccept() {
    const QDate from = _from->date();
    Answer answer;
    switch (_kind->currentData().toInt()) {
    case day:
        answer.range = ReportRange::day(from);
        break;
    case month:
        answer.range = ReportRange::month(from);
        break;
    default:
        // Equal dates pass: from the 10th to the 10th is accepted, from the 10th to the 9th is
        // refused and the dialog stays open with nothing stored.
        if (_to->date() < from) {
            _error->setText(QStringLiteral("La fecha \"Hasta\" no puede ser anterior a la fecha \"Desde\"."));
            _error->show();
            return;
        }
        answer.range = {from, _to->date()};
    }
    if (_format != nullptr) {
        answer.format = static_cast<ExportFormat>(_format->currentData().toInt());
    }
    // Stored before accept() ends the dialog, so that answer() is already filled for whoever
    // reacts to its closing.
    _answer = answer;
    accept();
}
