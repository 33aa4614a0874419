#pragma once

#include "minimarket/domain/cash_session.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

struct TillCount {
    std::vector<DenominationCount> counts; // empty when counted as one amount
    std::int64_t countedPesos = 0;
    std::int64_t leftInDrawerPesos = 0;
    QString note;
};

// "Cerrar caja": the count by denomination (a quantity per bill and coin, the total worked out as it is
// typed) or as one amount, what stays in the drawer for the next float (the rest is the day's withdrawal)
// and a note. Beside it the expected cash and the difference ("Sobrante", "Faltante"), unless the count
// is blind. A count that cannot be read, or a float for the next session beyond the count, keeps it open
// and says why.
class CloseTillDialog : public QDialog {
    Q_OBJECT

public:
    CloseTillDialog(const CashSession& session, bool blindCount, QWidget* parent);

    std::optional<TillCount> answer() const { return _answer; }

private:
    // The count as typed; none while a field holds no count.
    std::optional<TillCount> _typedCount() const;
    void _setByDenomination(bool byDenomination);
    void _refresh();
    void _tryAccept();

    std::int64_t _expectedPesos;
    bool _blindCount;
    bool _byDenomination = true;
    QPushButton* _byDenominationButton;
    QPushButton* _oneAmountButton;
    QStackedWidget* _countPages;
    std::array<QLineEdit*, cashDenominations.size()> _denominationFields{};
    QLineEdit* _totalField;
    QLabel* _countedLabel;
    QLabel* _differenceLabel;
    QLineEdit* _leftInDrawerField;
    QLabel* _withdrawalLabel;
    QLineEdit* _noteField;
    QLabel* _refusal;
    std::optional<TillCount> _answer;
};
