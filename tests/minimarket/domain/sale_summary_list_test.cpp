/*
 * Checks a list of sale summaries that is built oldest first and read newest first. The helpers
 * build a list of numbered summaries and read it back as plain totals, so that it can be compared
 * with a descending run of numbers. Adding or replacing a sale gives a new list, and the tests
 * reread the earlier one to show that it kept its content.
 */
#include "minimarket/domain/sale_summary_list.h"

#include <gtest/gtest.h>

namespace {

// A summary told apart by its gross total.
SaleSummary summary(std::int64_t gross) {
    SaleSummary made;
    made.grossTotalPesos = gross;
    made.lineCount = 1;
    return made;
}

std::vector<std::int64_t> grossTotals(const SaleSummaryList& list) {
    std::vector<std::int64_t> totals;
    for (std::size_t i = 0; i < list.size(); ++i) {
        totals.push_back(list[i].grossTotalPesos);
    }
    return totals;
}

// The list of 1 .. count, oldest first: newest first it reads count .. 1.
SaleSummaryList upTo(std::int64_t count) {
    SaleSummaryList::Builder builder;
    for (std::int64_t gross = 1; gross <= count; ++gross) {
        builder.addNewer(summary(gross));
    }
    return std::move(builder).build();
}

// Gives an empty run when from is below to, so that a count of 0 matches an empty list:
// descending(0, 1) adds nothing.
std::vector<std::int64_t> descending(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> totals;
    for (std::int64_t gross = from; gross >= to; --gross) {
        totals.push_back(gross);
    }
    return totals;
}

TEST(SaleSummaryList, ReadsNewestFirstAcrossItsBlocks) {
    // The counts lie just below, on and just above 4096, where a new block begins; 10000 spreads
    // over three blocks.
    for (const std::int64_t count : {0, 1, 4095, 4096, 4097, 10000}) {
        const SaleSummaryList list = upTo(count);
        EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(grossTotals(list), descending(count, 1)) << count;
    }
}

TEST(SaleSummaryList, ChangesMakeNewListsAndLeaveTheOldOnesAsTheyWere) {
    // Sizes at which the newest sale goes into a block with room, fills one, or opens one.
    for (const std::int64_t count : {1, 4095, 4096, 8191}) {
        const SaleSummaryList before = upTo(count);
        const SaleSummaryList added = before.withNewest(summary(count + 1));
        EXPECT_EQ(grossTotals(added), descending(count + 1, 1)) << count;
        EXPECT_EQ(grossTotals(before), descending(count, 1)) << count;

        const std::size_t oldest = added.size() - 1;
        // Index 0 is the newest sale and the last index the oldest, so the two replacements touch
        // both ends, which lie in different blocks once the list outgrows one.
        const SaleSummaryList replaced = added.withReplaced(oldest, summary(-1)).withReplaced(0, summary(-2));
        std::vector<std::int64_t> expected = descending(count + 1, 1);
        expected.front() = -2;
        expected.back() = -1;
        EXPECT_EQ(grossTotals(replaced), expected) << count;
        EXPECT_EQ(grossTotals(added), descending(count + 1, 1)) << count;

        EXPECT_TRUE(added.isSameAs(SaleSummaryList(added)));
        EXPECT_FALSE(added.isSameAs(replaced));
        EXPECT_FALSE(added.isSameAs(before));
    }
}

TEST(SaleSummaryList, AnEmptyListTakesItsFirstSale) {
    const SaleSummaryList empty;
    EXPECT_TRUE(empty.empty());
    const SaleSummaryList one = empty.withNewest(summary(7));
    EXPECT_EQ(grossTotals(one), std::vector<std::int64_t>{7});
    EXPECT_TRUE(empty.empty());
}

} // namespace
