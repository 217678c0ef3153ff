// The date and time of an AFS name entry: six signed 16-bit fields, the date and the time each
// carried over on its own the way a date-serial and a time-serial function do (month 13 is
// January of the next year, second 61 is one second into the next minute, hour 24 is midnight
// of the same date, and so on).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

struct DateTimeParts {
    int year, month, day, hour, minute, second;
};

// The fields after carry-over; nothing when every field is 0 (no date stored) or when the
// carried-over year falls outside 1 … 9999, which no real archive holds.
std::optional<DateTimeParts> NormalizeDateTime(std::int16_t year, std::int16_t month, std::int16_t day,
                                               std::int16_t hour, std::int16_t minute, std::int16_t second);

// "YYYY-MM-DD HH:MM:SS".
std::string FormatDateTimeIso(const DateTimeParts& parts);

}  // namespace vantrel
