#pragma once

#include <QChartView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QBarSet;
class QLabel;

// A bar chart of takings in the theme's colours: one bar per day of a month or per hour of a day, the
// amounts on the left axis as the shop writes them ("$50.000"). Hovering over a bar, or tapping it,
// shows what it stands for and its amount under the chart (`chartValueLabel`).
class TakingsChart : public QWidget {
    Q_OBJECT

public:
    // `categories` name the bars on the axis ("1".."31", "0".."23"); `names` say what each stands for in
    // the line under the chart ("14 de noviembre", "15:00 a 16:00").
    TakingsChart(const QString& heading, QStringList categories, QStringList names,
                 const std::vector<std::int64_t>& amounts, QWidget* parent = nullptr);

    QChartView* view() const { return _view; }
    QBarSet* bars() const { return _bars; }

private:
    void _show(int index);

    QStringList _names;
    std::vector<std::int64_t> _amounts;
    QChartView* _view;
    QBarSet* _bars;
    QLabel* _valueLabel;
};
