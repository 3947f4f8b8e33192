/*
 * Converts between dates, day numbers and time stamps with a UTC offset. dayNumber and dateOfDay
 * undo each other, and secondsOfTimeStamp builds on dayNumber to read what localTimeStamp writes.
 * Text that does not fit its fixed layout gives nothing rather than an exception.
 */
#include "history/time_stamp.hpp"

#include <cstdio>

namespace tallywick {

namespace {

bool isLeap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table; dayNumber tests it before calling.
int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// The digits of `text` from `at` on, `count` of them, or nothing.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // Signs and blanks are refused too, so "+1" is not taken for a month.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// The civil calendar's day count (H. Hinnant's days_from_civil and
// civil_from_days): eras of 400 years, each year counted from March so that
// the leap day comes last.
std::optional<std::int64_t> dayNumber(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const auto year = digitsAt(date, 0, 4);
  const auto month = digitsAt(date, 5, 2);
  const auto day = digitsAt(date, 8, 2);
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month))
    return std::nullopt;
  // January and February count to the year before, which puts the leap day at the end of its year.
  const std::int64_t y = *year - (*month <= 2 ? 1 : 0);
  // Rounds down for negative years as well: -1 gives era -1, where plain division would give 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 31
  // for April, 61 for May.
  const std::int64_t dayOfYear = (153 * (*month + (*month > 2 ? -3 : 9)) + 2) / 5 + *day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so the latter
  // comes out as 0.
  return era * 146097 + dayOfEra - 719468;
}

std::string dateOfDay(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day ending year 3: (1460
  // - 1) / 365 gives 3, where 1460 / 365 would give 4.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The month formula of dayNumber turned round: day 31 gives 157 / 153 = 1, April, and the next
  // line makes it the 1st.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day));
  return text;
}

std::string localTimeStamp(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  const long offsetMinutes = local.tm_gmtoff / 60;
  // The sign is written apart from the amount: for -30 minutes the hours are 0 and would lose it.
  // -210 minutes become "-03:30".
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
  // The length is already known here, so these fixed positions exist.
  if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != 'T' || stamp[13] != ':' || stamp[16] != ':')
    return std::nullopt;
  const auto days = dayNumber(stamp.substr(0, 10));
  const auto hour = digitsAt(stamp, 11, 2);
  const auto minute = digitsAt(stamp, 14, 2);
  const auto second = digitsAt(stamp, 17, 2);
  // Second 60 is allowed for a leap second and counts as the first second of the next minute.
  if (!days || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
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
  // A zone ahead of UTC reaches the same clock time earlier, so its offset is subtracted: 01:00:00
  // at +01:00 on the first day gives 3600 - 3600 = 0.
  return *days * 86400 + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
}

}  // namespace tallywick
