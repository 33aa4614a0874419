#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Qt's QTRY_ macros report a failure to Qt's own test log and return quietly, which a gtest test never
// sees. These run the event loop until the condition holds (five seconds at most), then assert it as
// gtest does, so a failure fails the test and shows the values.
inline constexpr int soonMs = 5000;

#define ASSERT_TRUE_SOON(condition)                                                                          \
    do {                                                                                                     \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, soonMs));            \
        ASSERT_TRUE(condition);                                                                              \
    } while (false)

#define ASSERT_EQ_SOON(actual, expected)                                                                     \
    do {                                                                                                     \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, soonMs));                  \
        ASSERT_EQ(actual, expected);                                                                         \
    } while (false)
