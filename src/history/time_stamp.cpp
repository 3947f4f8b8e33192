#include "history/time_stamp.hpp"

#include <cstdio>

namespace tallywick {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool isLeap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// The digits of `text` from `at` on, `count` of them, or nothing.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string localTimeStamp(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  const long offsetMinutes = local.tm_gmtoff / 60;
  const long offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

std::string localTimeStampNow() {
  return localTimeStamp(std::time(nullptr));
}

std::optional<std::int64_t> secondsOfTimeStamp(std::string_view stamp) {
  // YYYY-MM-DDTHH:MM:SS then Z or +hh:mm / -hh:mm
  if (stamp.size() != 20 && stamp.size() != 25) return std::nullopt;
  if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != 'T' || stamp[13] != ':' || stamp[16] != ':')
    return std::nullopt;
  const auto year = digitsAt(stamp, 0, 4);
  const auto month = digitsAt(stamp, 5, 2);
  const auto day = digitsAt(stamp, 8, 2);
  const auto hour = digitsAt(stamp, 11, 2);
  const auto minute = digitsAt(stamp, 14, 2);
  const auto second = digitsAt(stamp, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 60)
    return std::nullopt;
  int offsetSeconds = 0;
  if (stamp.size() == 20) {
    if (stamp[19] != 'Z') return std::nullopt;
  } else {
    const char sign = stamp[19];
    const auto offsetHours = digitsAt(stamp, 20, 2);
    const auto offsetMinutes = digitsAt(stamp, 23, 2);
    if ((sign != '+' && sign != '-') || stamp[22] != ':' || !offsetHours || !offsetMinutes || *offsetHours > 23 ||
        *offsetMinutes > 59)
      return std::nullopt;
    offsetSeconds = (*offsetHours * 60 + *offsetMinutes) * 60 * (sign == '-' ? -1 : 1);
  }
  const std::int64_t days = daysFromCivil(*year, *month, *day);
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
}

}  // namespace tallywick
