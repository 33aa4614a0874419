/*
 * Builds the page of a report detail and replaces it when the sales change. The screen listens to
 * the sales controller and, once no load is running, groups the sales by its period, picks the
 * group with its key and lays out the summary, an optional chart and the heading. Derived classes
 * supply the heading, the chart and what follows, and must call rebuild themselves once
 * constructed that far. A page is never updated in place: a new one is built in full and takes the
 * old one's place in the scroll area.
 */
#include "minimarket/presentation/screens/reports/report_detail_page.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "screens/components/scrolled_page.h"
#include "shell/icons.h"
#include "shell/registry.h"
#include "shell/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Gives back the card it was handed, so that a card can be named inside the call that places it.
QFrame* namedCard(const char* objectName, QFrame* card) {
    card->setObjectName(QString::fromLatin1(objectName));
    return card;
}

// The margin as a percentage with one decimal and a decimal comma, "—" when no line has a cost; then how
// many lines it leaves out for want of a cost.
QString marginText(const ReportFigures& figures) {
    const std::optional<double> margin = figures.margin();
    QString text = QStringLiteral("Margen: ") + (margin ? formatPercent(*margin) : QStringLiteral("—"));
    // One line takes the singular and none adds nothing. With no margin and three such lines the
    // text reads "Margen: — · 3 líneas sin costo".
    if (figures.linesWithoutCost == 1) {
        text += QStringLiteral(" · 1 línea sin costo");
    } else if (figures.linesWithoutCost > 1) {
        text += QStringLiteral(" · %1 líneas sin costo").arg(figures.linesWithoutCost);
    }
    return text;
}

} // namespace

QFrame* buildSummaryCard(const QString& value, const QColor& color, std::string_view icon,
                         const QString& label, bool isCompact) {
    auto* card = new QFrame();
    // The style sheet selects by this property because QLabel is a QFrame too: a rule for QFrame
    // alone would also draw the background and border around the labels inside the card.
    card->setProperty("summaryCard", true);
    card->setStyleSheet(QStringLiteral("QFrame[summaryCard=\"true\"] { background: %1; border: 1px solid %2;"
                                       " border-radius: 16px; }")
                            .arg(theme::rgba(color, 0.08), theme::rgba(color, 0.25)));

    auto* labelText = new QLabel(label);
    labelText->setObjectName(QStringLiteral("summaryLabel"));
    labelText->setTextFormat(Qt::PlainText);
    labelText->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: 500; color: %2; }")
                                 .arg(isCompact ? 13 : 15)
                                 .arg(theme::colors().onSurfaceVariant.name()));
    auto* valueText = new QLabel(value);
    valueText->setObjectName(QStringLiteral("summaryValue"));
    valueText->setTextFormat(Qt::PlainText);
    // A factor of 135 divides the colour's brightness by 1.35, which sets the value off from the
    // pale tint of the same colour behind it.
    valueText->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: 700; color: %2; }")
                                 .arg(isCompact ? 18 : 30)
                                 .arg(color.darker(135).name()));

    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    heading->addWidget(icons::label(icon, isCompact ? 20 : 28, color));
    // The stretch gives the label all the width the icon leaves, so the icon stays at the left
    // edge.
    heading->addWidget(labelText, 1);

    auto* column = new QVBoxLayout(card);
    const int padding = isCompact ? 14 : 20;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(isCompact ? 6 : 10);
    column->addLayout(heading);
    column->addWidget(valueText);
    return card;
}

namespace {

// The page of a detail: the summary of the figures, a divider and the heading, in a column that the
// page's layout is, for the rows or the note that follow the heading.
QWidget* reportDetailPage(const ReportFigures& figures, const QString& heading, QWidget* chart) {
    // Equal stretch shares the row evenly between the two cards, so that the rows line up one
    // under the other.
    const auto pair = [](QFrame* left, QFrame* right) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        return row;
    };

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("reportDetailContent"));
    // It has to stay a QVBoxLayout: rebuild gets it back by casting the page's layout, and another
    // kind would give null.
    auto* column = new QVBoxLayout(page);
    // There is no bottom margin, as what a derived class adds after the heading brings its own
    // space at the end.
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(12);
    column->addWidget(
        namedCard("chargedCard", buildSummaryCard(formatClp(figures.charged), QColor(0x2e, 0x7d, 0x32),
                                                  "payments", QStringLiteral("Total Cobrado"))));
    column->addLayout(
        pair(namedCard("grossCard", buildSummaryCard(formatClp(figures.gross), QColor(0x15, 0x65, 0xc0),
                                                     "point_of_sale", QStringLiteral("Ventas brutas"), true)),
             namedCard("roundingCard", buildSummaryCard(formatClp(figures.rounding), QColor(0xef, 0x6c, 0x00),
                                                        "tune", QStringLiteral("Redondeo"), true))));
    column->addLayout(
        pair(namedCard("netCard", buildSummaryCard(formatClp(figures.net()), QColor(0x00, 0x83, 0x8f),
                                                   "account_balance", QStringLiteral("Neto"), true)),
             namedCard("taxCard", buildSummaryCard(formatClp(figures.tax()), QColor(0x8e, 0x24, 0xaa),
                                                   "receipt_long", QStringLiteral("IVA (19%)"), true))));
    column->addLayout(
        pair(namedCard("costCard", buildSummaryCard(formatClp(figures.cost), QColor(0x6d, 0x4c, 0x41),
                                                    "inventory_2", QStringLiteral("Costo de ventas"), true)),
             namedCard("profitCard", buildSummaryCard(formatClp(figures.profit()), QColor(0x2e, 0x7d, 0x32),
                                                      "trending_up", QStringLiteral("Utilidad"), true))));
    auto* margin = new QLabel(marginText(figures));
    margin->setObjectName(QStringLiteral("marginLabel"));
    margin->setTextFormat(Qt::PlainText);
    margin->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 500; color: %1; }")
                              .arg(theme::colors().onSurfaceVariant.name()));
    column->addWidget(margin);

    // Without a chart its spacing is left out too, so no gap shows above the divider.
    if (chart != nullptr) {
        column->addSpacing(8);
        column->addWidget(chart);
    }
    column->addSpacing(8);
    auto* divider = new QFrame();
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }")
                               .arg(theme::colors().outlineVariant.name()));
    column->addWidget(divider);

    auto* headingText = new QLabel(heading);
    headingText->setObjectName(QStringLiteral("reportDetailHeading"));
    headingText->setTextFormat(Qt::PlainText);
    // This is a copy, so the changes below reach the label only through setFont.
    QFont headingFont = headingText->font();
    headingFont.setPixelSize(13);
    headingFont.setWeight(QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    headingText->setFont(headingFont);
    headingText->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(theme::colors().onSurfaceVariant.name()));
    column->addWidget(headingText);
    return page;
}

} // namespace

// Does not build the page, because rebuild calls functions that the derived class overrides, and
// these are not in place until its own constructor runs. Until then the scroll area holds an empty
// widget.
ReportDetailScreen::ReportDetailScreen(Shell shell, ReportPeriod period, QDate key)
    : Screen(shell)
    , _salesModel(registry().get<MinimarketSalesController>())
    , _period(period)
    , _key(key) {
    // The page comes with the first rebuild.
    _scroll = fillWithScrolledPage(this, new QWidget(), QStringLiteral("reportDetailScroll"));
    // With the screen as context the connection ends when the screen does, so the controller does
    // not call into a closed one.
    connect(&_salesModel, &MinimarketSalesController::changed, this, [this] {
        // While a load runs the model still holds the sales of the last one.
        if (!_salesModel.isLoading()) {
            // A change that brings the same list ends at the comparison in rebuild, so it costs no
            // new page.
            rebuild();
        }
    });
}

// Goes from the sales to a finished page in a fixed order: group, find the key, build the new
// page, take out the old one, add the rest, show it. It can be called at any time after
// construction, and repeated calls with the same list do nothing.
void ReportDetailScreen::rebuild() {
    // The model notifies for its cart too; the same list needs no new page.
    if (_built && _salesModel.sales().isSameAs(*_built)) {
        return;
    }
    // Empty until the first build, so the first call is not skipped. It is also the list that the
    // positions below refer to, which is why the same copy is passed along with them.
    _built = _salesModel.sales();
    const std::vector<ReportGroup> groups = groupSales(*_built, _period);
    // A day or month without sales has no group; the page then shows default figures and gets no
    // positions, and is still built.
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [this](const ReportGroup& candidate) { return candidate.key == _key; });
    const ReportFigures figures = group != groups.end() ? group->figures : ReportFigures{};

    // Named so that the reference below has something to bind to when there is no group. Both
    // candidates live until the function ends, so the positions are not copied.
    const std::vector<std::uint32_t> none;
    const std::vector<std::uint32_t>& positions = group != groups.end() ? group->positions : none;
    QWidget* page = reportDetailPage(figures, heading(figures), chart(*_built, positions));
    // The old page goes on the next turn: the click that led here may have come from it.
    QWidget* old = _scroll->takeWidget();
    // takeWidget gives up ownership, so the page has to be deleted here or it would stay in
    // memory. On the first call it is the constructor's empty widget.
    old->hide();
    old->deleteLater();
    // Done before setWidget, so that the scroll area receives a page with all its content and
    // sizes it once complete.
    addUnderHeading(qobject_cast<QVBoxLayout*>(page->layout()), *_built, positions);
    _scroll->setWidget(page);
}

// The choice for a detail that draws no chart: null makes the page go straight from the margin to
// the divider.
QWidget* ReportDetailScreen::chart(const SaleSummaryList&, const std::vector<std::uint32_t>&) {
    return nullptr;
}
