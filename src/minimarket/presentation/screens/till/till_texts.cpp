/*
 * Turns till sessions, count differences, movements and instants into the Spanish phrases shown to
 * the user. The functions keep no state: amounts go through formatClp, and stored instants pass
 * through LocalTime before they are formatted.
 */
#include "minimarket/presentation/screens/till/till_texts.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"

#include <QDateTime>

QString tillStateText(const std::optional<CashSession>& openSession) {
    if (!openSession) {
        return QStringLiteral("Caja cerrada");
    }
    const QDateTime opened = LocalTime().dateTime(openSession->openedAt());
    // Today is judged when the text is made, so a label kept past midnight shows the bare hour
    // until it is asked for again.
    const bool today = opened.date() == QDate::currentDate();
    return QStringLiteral("Caja abierta desde ") +
           opened.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM HH:mm"));
}

QString differenceText(std::int64_t differencePesos) {
    if (differencePesos > 0) {
        return QStringLiteral("Sobrante ") + formatClp(differencePesos);
    }
    if (differencePesos < 0) {
        // The word carries the sign, so the amount is negated first: -300 reads "Faltante $300".
        return QStringLiteral("Faltante ") + formatClp(-differencePesos);
    }
    return QStringLiteral("Sin diferencia");
}

QString tillDateTime(Instant at) {
    return formatSaleDateTime(LocalTime().dateTime(at));
}

QString movementText(const CashMovement& movement) {
    switch (movement.kind()) {
    case CashMovementKind::cashIn:
        return QStringLiteral("Ingreso: ") + movement.reason().value_or(QString());
    case CashMovementKind::cashOut:
        return QStringLiteral("Retiro: ") + movement.reason().value_or(QString());
    case CashMovementKind::saleCancellation:
        break;
    }
    const std::optional<Instant> sold = movement.relatedSaleOccurredAt();
    // A cancellation without a related sale time ends after the words, with no date.
    return QStringLiteral("Anulación venta ") + (sold ? tillDateTime(*sold) : QString());
}

QString movementAmountText(const CashMovement& movement) {
    const QString amount = formatClp(movement.amountPesos());
    // The sign comes from the kind, not the amount: a cancellation takes a minus just as a
    // withdrawal does.
    return movement.kind() == CashMovementKind::cashIn ? QStringLiteral("+") + amount
                                                       : QStringLiteral("-") + amount;
}
