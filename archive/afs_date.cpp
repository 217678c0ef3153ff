#include "archive/afs_date.h"

#include <cstdio>

namespace vantrel {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based civil-calendar count).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::optional<DateTimeParts> NormalizeDateTime(std::int16_t year, std::int16_t month, std::int16_t day,
                                               std::int16_t hour, std::int16_t minute, std::int16_t second) {
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0) return std::nullopt;
    // The date and the time are built each on its own. Months carry into years, then days (day
    // 0 is the last day of the month before); seconds carry into minutes and minutes into hours,
    // and the time of day wraps round midnight without touching the date.
    const std::int64_t monthIndex = static_cast<std::int64_t>(year) * 12 + (month - 1);
    const std::int64_t y = FloorDiv(monthIndex, 12);
    const auto m = static_cast<unsigned>(monthIndex - y * 12 + 1);
    const std::int64_t days = DaysFromCivil(y, m, 1) + (day - 1);
    const std::int64_t seconds = static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
    const std::int64_t secOfDay = seconds - FloorDiv(seconds, 86400) * 86400;
    std::int64_t ry;
    unsigned rm, rd;
    CivilFromDays(days, ry, rm, rd);
    if (ry < 1 || ry > 9999) return std::nullopt;
    return DateTimeParts{static_cast<int>(ry), static_cast<int>(rm), static_cast<int>(rd),
                         static_cast<int>(secOfDay / 3600), static_cast<int>(secOfDay / 60 % 60),
                         static_cast<int>(secOfDay % 60)};
}

std::string FormatDateTimeIso(const DateTimeParts& p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

}  // namespace vantrel
