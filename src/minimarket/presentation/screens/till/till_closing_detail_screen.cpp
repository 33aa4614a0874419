/*
 * Builds a read-only page for one stored closing, entirely in the constructor. It asks the
 * controller for the session and its movements by id, and shows either one explanatory text or the
 * difference, times, figures, count, note and movements from top to bottom. The labels hold their
 * own text, so nothing read here is needed once the constructor ends, and no signal is followed.
 */
#include "minimarket/presentation/screens/till/till_closing_detail_screen.h"

#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/till/till_figures.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "screens/components/scrolled_page.h"
#include "shell/registry.h"
#include "shell/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QString& text, const char* objectName, theme::TextStyle style) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    // The closing note is free text; without this, QLabel could take tags in it for markup and not
    // show it as typed.
    label->setTextFormat(Qt::PlainText);
    theme::setTextStyle(label, style);
    return label;
}

} // namespace

TillClosingDetailScreen::TillClosingDetailScreen(Shell shell, const CashSessionId& sessionId, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("tillClosingDetailScreen"));
    setTitle(QStringLiteral("Cierre de caja"));
    auto& till = registry().get<MinimarketTillController>();
    // The references to session and closing below point into this local, so it has to live as long
    // as they are used.
    const MinimarketTillController::ClosingDetail detail = till.closingDetail(sessionId);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("tillClosingContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    // A session that exists but is still open has no closing to show and ends here too. A recorded
    // failure explains the gap; without one, the closing is taken to be gone.
    if (!detail.session || !detail.session->closing()) {
        column->addWidget(textLabel(till.failure()
                                        ? failureSentence(till.failure())
                                        : QStringLiteral("Este cierre ya no está en la base de datos."),
                                    "closingMissingLabel", theme::TextStyle::body));
        column->addStretch(1);
        fillWithScrolledPage(this, page, QStringLiteral("tillClosingScroll"));
        return;
    }
    const CashSession& session = *detail.session;
    const CashClosing& closing = *session.closing();
    column->addWidget(textLabel(differenceText(closing.differencePesos()), "closingDifferenceLabel",
                                theme::TextStyle::headline));
    column->addWidget(textLabel(QStringLiteral("Abierta %1 · Cerrada %2")
                                    .arg(tillDateTime(session.openedAt()), tillDateTime(closing.closedAt)),
                                "closingTimesLabel", theme::TextStyle::bodyMuted));
    auto* figures = new TillFigures();
    // The expected cash is shown even when blind counting is on, since this count is already
    // saved.
    figures->showSession(session, true);
    column->addWidget(figures);

    column->addWidget(textLabel(QStringLiteral("Conteo"), "countHeading", theme::TextStyle::title));
    QStringList counts;
    for (const DenominationCount& count : closing.counts) {
        // Three bills of 10,000 give 10,000 × 3 = 30,000, with both amounts written by
        // formatClp().
        counts << QStringLiteral("%1 × %2 = %3")
                      .arg(formatClp(count.denominationPesos))
                      .arg(count.quantity)
                      .arg(formatClp(count.denominationPesos * count.quantity));
    }
    // No entries means the count was typed as one total, not that the drawer was empty.
    column->addWidget(textLabel(counts.isEmpty() ? QStringLiteral("Contado como un solo monto.")
                                                 : counts.join(QLatin1Char('\n')),
                                "countDetailLabel", theme::TextStyle::body));
    if (closing.note) {
        column->addWidget(
            textLabel(QStringLiteral("Nota: ") + *closing.note, "closingNoteLabel", theme::TextStyle::body));
    }

    column->addWidget(textLabel(QStringLiteral("Movimientos"), "movementsHeading", theme::TextStyle::title));
    QStringList movements;
    for (const CashMovement& movement : detail.movements) {
        movements << tillDateTime(movement.occurredAt()) + QStringLiteral("  ") + movementText(movement) +
                         QStringLiteral("  ") + movementAmountText(movement);
    }
    column->addWidget(textLabel(movements.isEmpty() ? QStringLiteral("Sin ingresos, retiros ni anulaciones.")
                                                    : movements.join(QLatin1Char('\n')),
                                "movementDetailLabel", theme::TextStyle::body));
    // The stretch takes the spare height, so a short page stays at the top.
    column->addStretch(1);
    fillWithScrolledPage(this, page, QStringLiteral("tillClosingScroll"));
}
