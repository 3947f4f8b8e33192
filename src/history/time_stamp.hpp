// The moments the history keeps: local date and time with the UTC offset, as
// ISO 8601 writes them (2027-01-02T18:39:41+01:00). The text keeps what the
// child's clock said; the offset lets a reader compare moments of different
// zones and summer times.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tallywick {

// Days since 1970-01-01 of a date YYYY-MM-DD of the Gregorian calendar, or
// nothing for any other text; and the date of such a day number.
std::optional<std::int64_t> dayNumber(std::string_view date);
std::string dateOfDay(std::int64_t days);

// `when` in the machine's local time zone.
std::string localTimeStamp(std::time_t when);
std::string localTimeStampNow();

// Seconds since 1970-01-01T00:00:00Z of a stamp as localTimeStamp writes it
// (a "Z" is taken for +00:00); nothing for any other text.
std::optional<std::int64_t> secondsOfTimeStamp(std::string_view stamp);

// The local date (YYYY-MM-DD) and time (HH:MM) of a valid stamp.
inline std::string_view dateOfTimeStamp(std::string_view stamp) {
  return stamp.substr(0, 10);
}
inline std::string_view timeOfTimeStamp(std::string_view stamp) {
  return stamp.substr(11, 5);
}

}  // namespace tallywick
