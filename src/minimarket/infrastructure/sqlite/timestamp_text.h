#pragma once

#include "minimarket/domain/instant.h"

#include <string>
#include <string_view>

// The text form of stored time stamps: UTC, milliseconds always, microseconds only when they are not
// zero, for example "2024-03-05T14:07:09.123Z" or "2024-03-05T14:07:09.123456Z". Years outside
// 0000-9999 have no such form and throw InvalidArgument.
std::string timestampText(Instant instant);

// Whether the text has exactly the form that timestampText writes (its fields are not checked).
bool hasTimestampTextForm(std::string_view text);

// Reads an ISO-8601 date with an optional time ("T" or a space, HH:MM, optional :SS and a fraction of
// one to six digits) and an optional zone ("Z", +HH:MM, +HHMM or +HH, or the same with "-"); without a
// zone the time is local. Anything else throws InvalidArgument.
Instant parseTimestampText(std::string_view text);
