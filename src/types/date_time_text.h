#pragma once

#include "minimarket/domain/instant.h"

#include <optional>
#include <string_view>

// Parses an ISO 8601 date-time as the stored documents write it: a date ("2024-03-05", or "20240305"),
// optionally followed by "T" or a space and a time of day ("14:07", "14:07:09", "14:07:09.123456", with or
// without colons), optionally followed by "Z" or an offset ("+03:00", "-0300", "+03"). A year may have
// four to six digits and a sign. A time without "Z" or offset is local time. Fractions finer than a
// microsecond are dropped. Gives nothing for text that is not such a date-time, names a day or time
// that does not exist, or lies more than 100 000 000 days from 1970.
std::optional<Instant> parseIsoDateTime(std::string_view text);
