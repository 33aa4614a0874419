/*
 * Pins down the arithmetic and the grouping of the sales report, and the Spanish titles of its
 * dates. Sales built in memory are turned into a summary list; groupSales splits that list into
 * local days or months, and each group refers back to it by position and carries its own figures.
 * The tests go from the net of a single amount, through the figures of chosen positions, to whole
 * groups and their sums. Positions mean something only together with the list that was grouped, so
 * the expected ones count from the order in which each test writes its sales.
 */
#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "support/sale_test_data.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(SalesReport, NetIsTheGrossOverOnePointOneNineRoundedHalfAwayFromZero) {
    struct Case {
        std::int64_t gross;
        std::int64_t net;
        std::int64_t tax;
    };
    // In each row net and tax add up to the gross, so whatever rounding takes from one goes to the
    // other: 5 / 1.19 is 4.20, which gives 4 net and 1 of tax.
    const Case cases[] = {
        {11'900, 10'000, 1'900},
        {1'000, 840, 160},
        {100, 84, 16},
        {5, 4, 1},
        {10, 8, 2},
        {2'236, 1'879, 357},
        {0, 0, 0},
        {1, 1, 0},    // 0.84 rounds up
        {59, 50, 9},  // 49.58 rounds up
        {-5, -4, -1}, // the same magnitudes, away from zero both ways
        {-1'000, -840, -160},
        {119'000'000'000'000, 100'000'000'000'000, 19'000'000'000'000},
    };
    for (const Case& c : cases) {
        ReportFigures figures;
        figures.gross = c.gross;
        // The gross is streamed so that a failure names its row.
        EXPECT_EQ(figures.net(), c.net) << c.gross;
        EXPECT_EQ(figures.tax(), c.tax) << c.gross;
    }
    // The largest amount divides without overflowing: 9 223 372 036 854 775 807 / 1.19.
    EXPECT_EQ(netOfGross(std::numeric_limits<std::int64_t>::max()), 7'750'732'804'079'643'535);
}

TEST(SalesReport, NetMatchesTheDoubleDivisionOverEveryAmountUpToAMillion) {
    for (std::int64_t gross = 0; gross <= 1'000'000; ++gross) {
        // Gross / 1.19 is 100 × gross / 119, which can never end in exactly one half because 119
        // is odd; the nearest it comes is 1/238. That is far more than the error of a double at
        // this size, so llround gives the right peso for the comparison.
        const double exact = static_cast<double>(gross) / 1.19;
        // Stops at the first mismatch instead of reporting up to a million of them.
        ASSERT_EQ(netOfGross(gross), static_cast<std::int64_t>(std::llround(exact))) << gross;
    }
}

TEST(SalesReport, FiguresOfADayWithACashAndACardSale) {
    const std::vector<Sale> sales{
        saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1236),
        saleAt("2026-12-14T16:00:00Z", PaymentMethod::card, 1000),
    };
    // The braces hold positions in the summary list, here both sales.
    const ReportFigures figures = reportFigures(summaryList(sales), {0, 1});
    EXPECT_EQ(figures.count, 2);
    // Cash turns 1236 into 1240 and the card sale stays at 1000. The 4 pesos of difference appear
    // as rounding and stay out of the gross, and so out of net and tax.
    EXPECT_EQ(figures.charged, 2240);
    EXPECT_EQ(figures.gross, 2236);
    EXPECT_EQ(figures.rounding, 4);
    EXPECT_EQ(figures.net(), 1879);
    EXPECT_EQ(figures.tax(), 357);
}

TEST(SalesReport, NetAndTaxAreWorkedOutOnTheSumNotPerSale) {
    const std::vector<Sale> sales{
        saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 5),
        saleAt("2026-12-14T16:00:00Z", PaymentMethod::transfer, 5),
    };
    const ReportFigures figures = reportFigures(summaryList(sales), {0, 1});
    EXPECT_EQ(figures.gross, 10);
    EXPECT_EQ(figures.charged, 10);
    // Neither card nor transfer is rounded to tens, so charged and gross agree.
    EXPECT_EQ(figures.rounding, 0);
    EXPECT_EQ(figures.net(), 8);
    EXPECT_EQ(figures.tax(), 2);
}

TEST(SalesReport, ChargedIsTheCashTotalOfACashSaleAndTheGrossOtherwise) {
    // A cash amount ending in 5 goes down to the ten below and one ending in 6 up to the ten
    // above, so the rounding can have either sign.
    EXPECT_EQ(chargedPesos(summaryOf(saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1235))), 1230);
    EXPECT_EQ(chargedPesos(summaryOf(saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1236))), 1240);
    EXPECT_EQ(chargedPesos(summaryOf(saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1235))), 1235);
    EXPECT_EQ(chargedPesos(summaryOf(saleAt("2026-12-14T15:00:00Z", PaymentMethod::transfer, 1236))), 1236);
}

// A group as keys and the positions of its sales in the grouped list.
struct GroupShape {
    QDate key;
    std::vector<std::uint32_t> sales;
    bool operator==(const GroupShape&) const = default;
};

std::vector<GroupShape> shapes(const std::vector<ReportGroup>& groups) {
    std::vector<GroupShape> result;
    for (const ReportGroup& group : groups) {
        result.push_back({group.key, group.positions});
    }
    return result;
}

// GoogleTest finds this overload through the namespace of its argument and uses it in failure
// messages, where a group reads like 2026-12-14 [ 2 3 4 ].
void PrintTo(const GroupShape& shape, std::ostream* out) {
    *out << shape.key.toString(Qt::ISODate).toStdString() << " [";
    for (const std::uint32_t position : shape.sales) {
        *out << ' ' << position;
    }
    *out << " ]";
}

TEST(SalesReport, GroupsFallOnLocalDaysAndMonthsInSantiago) {
    // Newest first, as the sales model holds them. Santiago is UTC-3 in December and January, UTC-4 in
    // June.
    const std::vector<Sale> sales{
        saleAt("2027-01-01T02:59:00Z", PaymentMethod::cash, 100), // 0: 31 Dec 23:59 local
        saleAt("2026-12-15T03:00:00Z", PaymentMethod::card, 200), // 1: 15 Dec 00:00 local
        saleAt("2026-12-15T02:59:59Z", PaymentMethod::card, 300), // 2: 14 Dec 23:59 local
        saleAt("2026-12-15T02:30:00Z", PaymentMethod::cash, 400), // 3: 14 Dec 23:30 local
        saleAt("2026-12-14T03:00:00Z", PaymentMethod::card, 500), // 4: 14 Dec 00:00 local
        saleAt("2026-12-01T02:00:00Z", PaymentMethod::card, 600), // 5: 30 Nov 23:00 local
        saleAt("2026-06-01T03:30:00Z", PaymentMethod::card, 700), // 6: 31 May 23:30 local (UTC-4)
    };
    // The key of a day is its local date. Sales 1 and 2 are one second apart and land on different
    // days, while sale 0 stays in 2026 although its UTC date is in 2027.
    EXPECT_EQ(shapes(groupSales(summaryList(sales), ReportPeriod::day)), (std::vector<GroupShape>{
                                                                             {QDate(2026, 12, 31), {0}},
                                                                             {QDate(2026, 12, 15), {1}},
                                                                             {QDate(2026, 12, 14), {2, 3, 4}},
                                                                             {QDate(2026, 11, 30), {5}},
                                                                             {QDate(2026, 5, 31), {6}},
                                                                         }));
    // The key of a month is its first day. Sale 5 has a UTC date in December and still belongs to
    // November.
    EXPECT_EQ(shapes(groupSales(summaryList(sales), ReportPeriod::month)),
              (std::vector<GroupShape>{
                  {QDate(2026, 12, 1), {0, 1, 2, 3, 4}},
                  {QDate(2026, 11, 1), {5}},
                  {QDate(2026, 5, 1), {6}},
              }));
}

TEST(SalesReport, CancelledSalesCountNowhere) {
    const std::vector<Sale> sales{
        cancelled(saleAt("2026-12-15T15:00:00Z", PaymentMethod::cash, 9999)), // the only sale of its day
        saleAt("2026-12-14T18:00:00Z", PaymentMethod::cash, 1236),
        cancelled(saleAt("2026-12-14T17:00:00Z", PaymentMethod::card, 5000), CancellationStockMode::restored),
        saleAt("2026-12-14T16:00:00Z", PaymentMethod::card, 1000),
    };
    const std::vector<ReportGroup> days = groupSales(summaryList(sales), ReportPeriod::day);
    // 15 December has no group, as its only sale was cancelled. Positions still count the
    // cancelled sales, hence 1 and 3 and not 0 and 1.
    EXPECT_EQ(shapes(days), (std::vector<GroupShape>{{QDate(2026, 12, 14), {1, 3}}}));
    EXPECT_EQ(days[0].figures.count, 2);
    EXPECT_EQ(days[0].figures.charged, 2240);
    EXPECT_EQ(days[0].figures.rounding, 4);

    // With nothing left to count the result is an empty list, not a group of zeros.
    EXPECT_TRUE(groupSales(summaryList({cancelled(saleAt("2026-12-15T15:00:00Z", PaymentMethod::cash, 10))}),
                           ReportPeriod::month)
                    .empty());
    EXPECT_TRUE(groupSales(SaleSummaryList(), ReportPeriod::day).empty());
}

TEST(SalesReport, AMonthAddsUpItsDays) {
    // Three sales a day, at local 00:10, 12:00 and 23:50, over November and December with every fifth
    // one cancelled; card, cash and transfer in turn so that some roundings are negative.
    std::vector<Sale> sales;
    int made = 0;
    // Days run backwards and the times within a day from late to early, so the list comes out
    // newest first.
    for (QDate day(2026, 12, 31); day >= QDate(2026, 11, 1); day = day.addDays(-1)) {
        for (const char* localTime : {"23:50:00", "12:00:00", "00:10:00"}) {
            const QDateTime local(day, QTime::fromString(QString::fromLatin1(localTime)), Qt::LocalTime);
            const std::string utc = local.toUTC().toString(Qt::ISODate).toStdString();
            // Relies on the payment methods having the values 0, 1 and 2.
            const auto method = static_cast<PaymentMethod>(made % 3);
            // Sales of the same method are three apart and so 21 pesos apart. The last digit of
            // the cash amounts therefore moves on by one each time and passes through all ten
            // digits.
            Sale sale = saleAt(utc, method, 1000 + 7 * made);
            sales.push_back(made % 5 == 4 ? cancelled(sale) : sale);
            ++made;
        }
    }
    const std::vector<ReportGroup> days = groupSales(summaryList(sales), ReportPeriod::day);
    const std::vector<ReportGroup> months = groupSales(summaryList(sales), ReportPeriod::month);
    // Cancelled sales are five apart and a day has three, so no day loses more than one and all 30
    // + 31 days keep a group.
    ASSERT_EQ(days.size(), 61u);
    ASSERT_EQ(months.size(), 2u);
    for (const ReportGroup& month : months) {
        // Net and tax are not summed, since each is rounded within its group: two days of 2 pesos
        // have a net of 2 each, but their month of 4 pesos has a net of 3.
        ReportFigures sum;
        for (const ReportGroup& day : days) {
            if (day.key.year() == month.key.year() && day.key.month() == month.key.month()) {
                sum.count += day.figures.count;
                sum.charged += day.figures.charged;
                sum.gross += day.figures.gross;
                sum.rounding += day.figures.rounding;
            }
        }
        EXPECT_EQ(month.figures.count, sum.count);
        EXPECT_EQ(month.figures.charged, sum.charged);
        EXPECT_EQ(month.figures.gross, sum.gross);
        EXPECT_EQ(month.figures.rounding, sum.rounding);
        // Holds for any group: rounding is the whole difference between what was charged and the
        // gross.
        EXPECT_EQ(month.figures.charged, month.figures.gross + month.figures.rounding);
    }
    EXPECT_EQ(months[0].key, QDate(2026, 12, 1));
    EXPECT_EQ(days[0].key, QDate(2026, 12, 31));
    // The last three days hold the first nine sales, of which the fifth is cancelled.
    EXPECT_EQ(days[0].figures.count + days[1].figures.count + days[2].figures.count, 8);
}

TEST(SalesReport, GroupingDoesNotDependOnTheOrderOfTheSales) {
    const std::vector<Sale> newestFirst{
        saleAt("2026-12-15T12:00:00Z", PaymentMethod::card, 1),
        saleAt("2026-12-14T12:00:00Z", PaymentMethod::card, 2),
        saleAt("2026-12-13T12:00:00Z", PaymentMethod::card, 3),
    };
    // The sale of the 14th stands at both ends of the list. Its two entries must meet in one group
    // although they are not neighbours, and both count, as positions are not checked for repeated
    // sales.
    const std::vector<Sale> shuffled{newestFirst[1], newestFirst[2], newestFirst[0], newestFirst[1]};
    // Groups come newest first whatever the input order, while positions within a group keep the
    // order of the list.
    EXPECT_EQ(shapes(groupSales(summaryList(shuffled), ReportPeriod::day)), (std::vector<GroupShape>{
                                                                                {QDate(2026, 12, 15), {2}},
                                                                                {QDate(2026, 12, 14), {0, 3}},
                                                                                {QDate(2026, 12, 13), {1}},
                                                                            }));
}

TEST(ReportDates, SpanishFormsOfDaysAndMonths) {
    struct Case {
        QDate date;
        const char* daily;
        const char* dailyDetail;
        const char* monthly;
        const char* monthlyDetail;
    };
    // The long daily title writes the day without a leading zero, the short one pads day and month
    // to two digits. Monthly titles ignore the day of the date, and the detail form drops the DE
    // before the year.
    const Case cases[] = {
        {QDate(2026, 12, 14), "LUNES, 14 DE DICIEMBRE DE 2026", "14/12/2026", "DICIEMBRE DE 2026",
         "DICIEMBRE 2026"},
        {QDate(2026, 9, 5), "SÁBADO, 5 DE SEPTIEMBRE DE 2026", "05/09/2026", "SEPTIEMBRE DE 2026",
         "SEPTIEMBRE 2026"},
        {QDate(2027, 1, 6), "MIÉRCOLES, 6 DE ENERO DE 2027", "06/01/2027", "ENERO DE 2027", "ENERO 2027"},
    };
    for (const Case& c : cases) {
        // The literals hold accented capitals in UTF-8, so they need fromUtf8; fromLatin1 would
        // turn Á into two characters.
        EXPECT_EQ(dailyReportTitle(c.date), QString::fromUtf8(c.daily));
        EXPECT_EQ(dailyReportDetailTitle(c.date), QString::fromUtf8(c.dailyDetail));
        EXPECT_EQ(monthlyReportTitle(c.date), QString::fromUtf8(c.monthly));
        EXPECT_EQ(monthlyReportDetailTitle(c.date), QString::fromUtf8(c.monthlyDetail));
    }
}

} // namespace
