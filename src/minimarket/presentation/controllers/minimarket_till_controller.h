#pragma once

#include "minimarket/application/use_cases/close_cash_session.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/application/use_cases/record_cash_movement.h"
#include "minimarket/domain/cash_session.h"
#include "minimarket/presentation/controllers/last_failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

class SqliteMinimarketDatabase;

// The till: the open session with its figures and movements, the closings, and the "Conteo a ciegas"
// preference. Every figure is read from the session's row and its few movements, never from the sales.
// Notifies through changed() after every change of its state; no failure escapes (errorMessage keeps it).
class MinimarketTillController : public QObject {
    Q_OBJECT

public:
    explicit MinimarketTillController(SqliteMinimarketDatabase& database, QObject* parent = nullptr);
    ~MinimarketTillController() override;

    // The open session as last loaded; none while the till is closed.
    const std::optional<CashSession>& openSession() const { return _openSession; }
    // The movements of the open session in the order made.
    const std::vector<CashMovement>& movements() const { return _movements; }
    // The closings, the last one first, as loadClosings last read them.
    const std::vector<CashSession>& closings() const { return _closings; }
    // What the last closing left in the drawer, proposed as the next float ($0 before any closing).
    std::int64_t proposedFloatPesos() const { return _proposedFloatPesos; }
    // Whether the closing hides the expected cash and the difference until the count is saved.
    bool blindCount() const { return _blindCount; }
    void setBlindCount(bool blind);

    const std::optional<QString>& errorMessage() const { return _lastFailure.text(); }
    std::exception_ptr failure() const { return _lastFailure.error(); }

    // Reads the open session, its movements and the proposed float again.
    QCoro::Task<bool> load();
    QCoro::Task<bool> loadClosings();
    // A closed session with its count and movements, read from the store; none on a failure.
    struct ClosingDetail {
        std::optional<CashSession> session;
        std::vector<CashMovement> movements;
    };
    ClosingDetail closingDetail(const CashSessionId& id);

    QCoro::Task<bool> open(std::int64_t openingFloatPesos);
    QCoro::Task<bool> recordMovement(CashMovementInput input);
    // The session as closed, or none on a failure.
    QCoro::Task<std::optional<CashSession>> close(CloseCashSessionInput input);

signals:
    void changed();

private:
    void _read();

    SqliteMinimarketDatabase& _database;
    OpenCashSession _openCashSession;
    RecordCashMovement _recordCashMovement;
    CloseCashSession _closeCashSession;
    std::optional<CashSession> _openSession;
    std::vector<CashMovement> _movements;
    std::vector<CashSession> _closings;
    std::int64_t _proposedFloatPesos = 0;
    bool _blindCount = false;
    LastFailure _lastFailure;
};
