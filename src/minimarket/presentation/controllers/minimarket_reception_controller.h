#pragma once

#include "minimarket/application/use_cases/receive_goods.h"
#include "minimarket/domain/reception.h"
#include "minimarket/presentation/controllers/last_failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class SqliteMinimarketDatabase;

// The goods received: the receptions made, newest first, the suppliers named so far (to propose them),
// and the reception of a delivery. Notifies through changed() after every change of its state.
class MinimarketReceptionController : public QObject {
    Q_OBJECT

public:
    explicit MinimarketReceptionController(SqliteMinimarketDatabase& database, QObject* parent = nullptr);

    const std::vector<ReceptionSummary>& receptions() const { return _receptions; }
    // Each supplier once, the one received from last first.
    const std::vector<QString>& suppliers() const { return _suppliers; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _lastFailure.text(); }
    std::exception_ptr failure() const { return _lastFailure.error(); }
    // The reception stored last by receive().
    const std::optional<Reception>& lastReceived() const { return _lastReceived; }

    // Reloads the receptions and the suppliers; never fails (a failure ends in errorMessage).
    QCoro::Task<> load();
    // True when the reception was stored (the lists are then reloaded).
    QCoro::Task<bool> receive(ReceiveGoodsInput input);
    // A stored reception with its lines; none when it cannot be read (errorMessage then says why).
    std::optional<Reception> reception(const QString& id);

signals:
    void changed();

private:
    SqliteMinimarketDatabase& _database;
    ReceiveGoods _receiveGoods;
    std::vector<ReceptionSummary> _receptions;
    std::vector<QString> _suppliers;
    std::optional<Reception> _lastReceived;
    bool _isLoading = false;
    LastFailure _lastFailure;
};
