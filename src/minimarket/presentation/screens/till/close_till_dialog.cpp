/*
 * Collects the till count in one of two modes, by pieces per denomination or as one total, and
 * shows the result while it is typed. The constructor builds both pages and then lets
 * _setByDenomination() pick the first. Each edit of a number field runs _refresh(), which turns
 * the fields into a TillCount through _typedCount() and rewrites the labels. _tryAccept() reads
 * the fields again through the same method, so the preview and the answer follow the same rules,
 * and stores the answer only when the float left fits within the count.
 */
#include "minimarket/presentation/screens/till/close_till_dialog.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "screens/components/dialog_frame.h"
#include "shell/theme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// No drawer holds more than this many of one bill or coin.
constexpr std::int64_t maxPiecesPerDenomination = 1'000'000;

QLabel* styledLabel(const QString& text, const char* objectName, theme::TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    theme::setTextStyle(label, style);
    return label;
}

// The digits hint only steers on-screen keyboards and does not stop other text, so readCount()
// still has to check what was typed. The placeholder 0 matches the value a blank field is given.
QLineEdit* numberField(const QString& objectName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setPlaceholderText(QStringLiteral("0"));
    return field;
}

// A blank field counts as zero.
std::optional<std::int64_t> readCount(const QLineEdit* field, std::int64_t limit) {
    if (field->text().trimmed().isEmpty()) {
        return 0;
    }
    const std::optional<std::int64_t> value = parseWholeNumber(field->text());
    // The limit itself is accepted: with a limit of 1,000,000, the text 1000000 gives that number
    // and 1000001 gives nothing. An empty result means unreadable or out of range, which callers
    // must keep apart from zero.
    if (!value || *value < 0 || *value > limit) {
        return std::nullopt;
    }
    return value;
}

} // namespace

CloseTillDialog::CloseTillDialog(const CashSession& session, bool blindCount, QWidget* parent)
    : QDialog(parent)
    , _expectedPesos(session.expectedCashPesos())
    , _blindCount(blindCount) {
    setObjectName(QStringLiteral("closeTillDialog"));
    DialogFrame frame(this, QStringLiteral("Cerrar caja"));
    QVBoxLayout* body = frame.body();
    body->setSpacing(10);

    QLabel* expected = styledLabel(QStringLiteral("Efectivo esperado: ") + formatClp(_expectedPesos),
                                   "expectedCashLabel", theme::TextStyle::title, this);
    expected->setVisible(!blindCount);
    body->addWidget(expected);

    auto* modes = new QHBoxLayout();
    _byDenominationButton = new QPushButton(QStringLiteral("Por denominación"), this);
    _byDenominationButton->setObjectName(QStringLiteral("countByDenominationButton"));
    _oneAmountButton = new QPushButton(QStringLiteral("Monto total"), this);
    _oneAmountButton->setObjectName(QStringLiteral("countAsOneAmountButton"));
    // The group is exclusive by default, so checking one mode button unchecks the other, and a
    // click on the checked one cannot leave both off.
    auto* group = new QButtonGroup(this);
    for (QPushButton* button : {_byDenominationButton, _oneAmountButton}) {
        button->setCheckable(true);
        theme::setButtonRole(button, theme::ButtonRole::chip);
        group->addButton(button);
        modes->addWidget(button);
    }
    modes->addStretch(1);
    body->addLayout(modes);

    _countPages = new QStackedWidget(this);
    auto* denominations = new QWidget(_countPages);
    auto* grid = new QGridLayout(denominations);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Bills in the left column, coins in the right one.
    for (std::size_t i = 0; i < cashDenominations.size(); ++i) {
        const std::int64_t denomination = cashDenominations[i];
        const bool bill = denomination >= 1000;
        // The subtraction relies on cashDenominations listing exactly five values of 1000 or more
        // before the smaller ones. Index 5, the first coin, then lands in row 0 and index 6 in row
        // 1; adding or removing a bill means changing the 5.
        const int row = static_cast<int>(bill ? i : i - 5);
        const int column = bill ? 0 : 2;
        auto* caption = new QLabel(formatClp(denomination), denominations);
        QLineEdit* field = numberField(QStringLiteral("count%1Field").arg(denomination), denominations);
        field->setAccessibleName(QStringLiteral("Cantidad de ") + formatClp(denomination));
        caption->setBuddy(field);
        grid->addWidget(caption, row, column);
        grid->addWidget(field, row, column + 1);
        // Kept at the same index as its denomination, which is how _typedCount() pairs a quantity
        // with its value.
        _denominationFields[i] = field;
        connect(field, &QLineEdit::textChanged, this, &CloseTillDialog::_refresh);
    }
    _countPages->addWidget(denominations);
    auto* oneAmount = new QWidget(_countPages);
    auto* oneAmountColumn = new QVBoxLayout(oneAmount);
    oneAmountColumn->setContentsMargins(0, 0, 0, 0);
    oneAmountColumn->addWidget(styledLabel(QStringLiteral("Efectivo contado"), "countedTotalFieldLabel",
                                           theme::TextStyle::caption, oneAmount));
    _totalField = numberField(QStringLiteral("countedTotalField"), oneAmount);
    oneAmountColumn->addWidget(_totalField);
    oneAmountColumn->addStretch(1);
    connect(_totalField, &QLineEdit::textChanged, this, &CloseTillDialog::_refresh);
    _countPages->addWidget(oneAmount);
    body->addWidget(_countPages);

    _countedLabel = styledLabel(QString(), "countedCashLabel", theme::TextStyle::title, this);
    body->addWidget(_countedLabel);
    _differenceLabel = styledLabel(QString(), "differenceLabel", theme::TextStyle::body, this);
    // Hidden, not left out, in a blind count: _refresh() writes to this label without asking
    // whether it shows.
    _differenceLabel->setVisible(!blindCount);
    body->addWidget(_differenceLabel);

    body->addWidget(styledLabel(QStringLiteral("Queda en caja (fondo de la próxima apertura)"),
                                "leftInDrawerFieldLabel", theme::TextStyle::caption, this));
    _leftInDrawerField = numberField(QStringLiteral("leftInDrawerField"), this);
    // The prefill is the float this session opened with. It is set before the signal is connected,
    // because _refresh() would otherwise run while _withdrawalLabel and _noteField are still
    // unset.
    _leftInDrawerField->setText(QString::number(session.openingFloatPesos()));
    connect(_leftInDrawerField, &QLineEdit::textChanged, this, &CloseTillDialog::_refresh);
    body->addWidget(_leftInDrawerField);
    _withdrawalLabel = styledLabel(QString(), "withdrawalLabel", theme::TextStyle::bodyMuted, this);
    body->addWidget(_withdrawalLabel);

    body->addWidget(styledLabel(QStringLiteral("Nota (opcional)"), "closingNoteFieldLabel",
                                theme::TextStyle::caption, this));
    _noteField = new QLineEdit(this);
    _noteField->setObjectName(QStringLiteral("closingNoteField"));
    body->addWidget(_noteField);

    _refusal = styledLabel(QString(), "refusalLabel", theme::TextStyle::error, this);
    _refusal->setWordWrap(true);
    _refusal->hide();
    body->addWidget(_refusal);

    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    QPushButton* save =
        frame.addAction(QStringLiteral("Guardar cierre"), "saveClosingButton", theme::ButtonRole::filled);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CloseTillDialog::_tryAccept);
    connect(_byDenominationButton, &QPushButton::clicked, this, [this] { _setByDenomination(true); });
    connect(_oneAmountButton, &QPushButton::clicked, this, [this] { _setByDenomination(false); });
    setMinimumWidth(420);
    // Must come after the widgets are built: it ends in _refresh(), which reads the fields and
    // writes the labels created above.
    _setByDenomination(true);
}

// Both modes keep their typed text when switching, since only the page and the flag change;
// _typedCount() then reads just the count fields of the chosen page. The refresh is needed because
// a switch edits no field.
void CloseTillDialog::_setByDenomination(bool byDenomination) {
    _byDenomination = byDenomination;
    _byDenominationButton->setChecked(byDenomination);
    _oneAmountButton->setChecked(!byDenomination);
    _countPages->setCurrentIndex(byDenomination ? 0 : 1);
    _refresh();
}

std::optional<TillCount> CloseTillDialog::_typedCount() const {
    TillCount count;
    if (_byDenomination) {
        for (std::size_t i = 0; i < cashDenominations.size(); ++i) {
            const std::optional<std::int64_t> pieces =
                readCount(_denominationFields[i], maxPiecesPerDenomination);
            if (!pieces) {
                return std::nullopt;
            }
            // Zero quantities are stored too, so the list has one entry per denomination in this
            // mode.
            count.counts.push_back({cashDenominations[i], *pieces});
        }
        count.countedPesos = countedPesos(count.counts);
    } else {
        const std::optional<std::int64_t> total = readCount(_totalField, maxTypedPesos);
        if (!total) {
            return std::nullopt;
        }
        count.countedPesos = *total;
    }
    const std::optional<std::int64_t> left = readCount(_leftInDrawerField, maxTypedPesos);
    if (!left) {
        return std::nullopt;
    }
    count.leftInDrawerPesos = *left;
    count.note = _noteField->text().trimmed();
    return count;
}

void CloseTillDialog::_refresh() {
    const std::optional<TillCount> count = _typedCount();
    if (!count) {
        // One unreadable field blanks all three results, so no figure from an earlier valid count
        // stays beside it.
        _countedLabel->setText(QStringLiteral("Total contado: —"));
        _differenceLabel->clear();
        _withdrawalLabel->clear();
        return;
    }
    _countedLabel->setText(QStringLiteral("Total contado: ") + formatClp(count->countedPesos));
    // Counted minus expected: 48,000 counted against 50,000 expected gives -2,000.
    _differenceLabel->setText(differenceText(count->countedPesos - _expectedPesos));
    // Counting 50,000 and leaving 20,000 gives 30,000 to withdraw. Leaving 60,000 gives -10,000,
    // so the warning replaces the amount; _tryAccept() refuses that same case.
    const std::int64_t withdrawn = count->countedPesos - count->leftInDrawerPesos;
    _withdrawalLabel->setText(withdrawn >= 0 ? QStringLiteral("Retiro del día: ") + formatClp(withdrawn)
                                             : QStringLiteral("Queda en caja más de lo contado"));
}

void CloseTillDialog::_tryAccept() {
    const std::optional<TillCount> count = _typedCount();
    if (!count) {
        _refusal->setText(QStringLiteral("Escribe cantidades enteras (en blanco cuenta como cero)."));
        _refusal->show();
        return;
    }
    // Leaving the whole count is allowed and makes the withdrawal zero.
    if (count->leftInDrawerPesos > count->countedPesos) {
        _refusal->setText(QStringLiteral("Lo que queda en caja no puede superar lo contado."));
        _refusal->show();
        _leftInDrawerField->setFocus();
        _leftInDrawerField->selectAll();
        return;
    }
    // Stored before accept(), which emits the dialog's finishing signals at once, so a listener
    // already finds the answer.
    _answer = count;
    accept();
}
