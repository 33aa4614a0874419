#pragma once

#include <chrono>

// A point in time, in UTC, with the microsecond precision that stored time stamps carry.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;
