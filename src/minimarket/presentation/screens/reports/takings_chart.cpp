/*
 * Draws amounts as a bar chart with a heading above and a line of text below that tells the value
 * of the chosen bar. The constructor builds everything once; afterwards only the selection and
 * that text change. Hovering and clicking both lead to _show(), which takes the bar's position as
 * an index into the names and the amounts, so the two lists and the categories must run in the
 * same order.
 */
#include "minimarket/presentation/screens/reports/takings_chart.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "shell/theme.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The top of the amount axis: 1, 2 or 5 times a power of ten, times four steps, at or above the most.
std::int64_t niceStep(std::int64_t most) {
    // Returns the distance between two ticks, not the top itself. For 130000, most / 4 + 1 is
    // 32501, so power stops at 10000; factors 1 and 2 reach only 40000 and 80000, while 5 reaches
    // 200000, so the step is 50000. The + 1 keeps the bound at 1 or more for small amounts.
    std::int64_t power = 1;
    while (power * 10 <= most / 4 + 1) {
        power *= 10;
    }
    for (const std::int64_t factor : {1, 2, 5, 10}) {
        if (factor * power * 4 >= most) {
            return factor * power;
        }
    }
    return power * 10;
}

} // namespace

TakingsChart::TakingsChart(const QString& heading, QStringList categories, QStringList names,
                           const std::vector<std::int64_t>& amounts, QWidget* parent)
    : QWidget(parent)
    , _names(std::move(names))
    , _amounts(amounts) {
    setObjectName(QStringLiteral("takingsChart"));
    const theme::ColorScheme& colors = theme::colors();

    _bars = new QBarSet(QStringLiteral("Total cobrado"));
    for (const std::int64_t amount : amounts) {
        *_bars << static_cast<qreal>(amount);
    }
    _bars->setColor(colors.primary);
    _bars->setBorderColor(colors.primary);
    auto* series = new QBarSeries();
    series->setBarWidth(0.8);
    // The series takes ownership of the bar set, the chart of the series and the view of the
    // chart, so _bars lives as long as _view.
    series->append(_bars);

    auto* chart = new QChart();
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->setAnimationOptions(QChart::NoAnimation);

    QFont axisFont = font();
    axisFont.setPixelSize(11);
    // A name under every few bars only: thirty-one would not fit at the window's smallest width.
    auto* places = new QCategoryAxis();
    places->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // 31 categories get names at 0, 5 and so on up to 30, seven in all; 12 get four, at 0, 3, 6
    // and 9.
    const int labelEvery = categories.size() > 24 ? 5 : 3;
    for (int i = 0; i < categories.size(); i += labelEvery) {
        // QCategoryAxis ignores a label it already has, so the categories named here must differ
        // from each other.
        places->append(categories[i], i);
    }
    // Bars are centred on whole numbers, so half a unit at each end keeps the first and last from
    // being cut: 31 bars run from -0.5 to 30.5.
    places->setRange(-0.5, static_cast<qreal>(categories.size()) - 0.5);
    places->setLabelsFont(axisFont);
    places->setLabelsColor(colors.onSurfaceVariant);
    places->setGridLineVisible(false);
    places->setLinePenColor(colors.outlineVariant);
    chart->addAxis(places, Qt::AlignBottom);
    // An axis can be attached only when the chart already holds both it and the series, hence
    // addSeries() and addAxis() first.
    series->attachAxis(places);

    // max_element() of an empty list gives end(), which must not be read. With no amount above
    // zero the step is 1 and the axis runs from 0 to 4, so its range is never empty.
    const std::int64_t most = amounts.empty() ? 0 : *std::max_element(amounts.begin(), amounts.end());
    const std::int64_t step = niceStep(std::max<std::int64_t>(most, 1));
    auto* pesos = new QCategoryAxis();
    pesos->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int tick = 0; tick <= 4; ++tick) {
        pesos->append(formatClp(tick * step), static_cast<qreal>(tick * step));
    }
    pesos->setRange(0, static_cast<qreal>(4 * step));
    pesos->setLabelsFont(axisFont);
    pesos->setLabelsColor(colors.onSurfaceVariant);
    pesos->setGridLineColor(colors.outlineVariant);
    pesos->setLinePenColor(colors.outlineVariant);
    chart->addAxis(pesos, Qt::AlignLeft);
    series->attachAxis(pesos);

    _view = new QChartView(chart, this);
    _view->setObjectName(QStringLiteral("takingsChartView"));
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setMinimumHeight(220);
    _view->setStyleSheet(QStringLiteral("background: transparent;"));

    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("chartHeading"));
    title->setTextFormat(Qt::PlainText);
    theme::setTextStyle(title, theme::TextStyle::label);
    _valueLabel = new QLabel(QStringLiteral("Toca una barra para ver su monto."), this);
    _valueLabel->setObjectName(QStringLiteral("chartValueLabel"));
    _valueLabel->setTextFormat(Qt::PlainText);
    theme::setTextStyle(_valueLabel, theme::TextStyle::bodyMuted);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(title);
    column->addWidget(_view);
    column->addWidget(_valueLabel);

    connect(_bars, &QBarSet::hovered, this, [this](bool entered, int index) {
        if (entered) {
            _show(index);
            QToolTip::showText(QCursor::pos(), formatClp(_amounts[static_cast<std::size_t>(index)]), _view);
        } else {
            // Only the tooltip goes when the pointer leaves; the bar stays selected and its amount
            // stays in the label.
            QToolTip::hideText();
        }
    });
    connect(_bars, &QBarSet::clicked, this, &TakingsChart::_show);
}

void TakingsChart::_show(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _amounts.size()) {
        return;
    }
    // Clears the earlier choice first, because selectBar() adds to the selection and two bars
    // would stay dark.
    _bars->deselectAllBars();
    _bars->setSelectedColor(theme::colors().primary.darker(140));
    _bars->selectBar(index);
    _valueLabel->setText(_names.value(index) + QStringLiteral(": ") +
                         formatClp(_amounts[static_cast<std::size_t>(index)]));
}
