#include "minimarket/domain/value_objects.h"

#include <gtest/gtest.h>

TEST(CashRounding, Placeholder) {
    EXPECT_EQ(cashRoundedTotal(1235), 1230);
}
