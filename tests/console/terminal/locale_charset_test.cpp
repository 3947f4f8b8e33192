#include "console/terminal/locale_charset.hpp"

#include <gtest/gtest.h>

namespace tallywick {
namespace {

TEST(LocaleCharset, FirstSetVariableDecides) {
  constexpr TerminalCharset kUtf8 = TerminalCharset::Utf8;
  constexpr TerminalCharset kAscii = TerminalCharset::Ascii;
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    TerminalCharset expected;
  } cases[] = {
      // Named UTF-8, whether or not the locale is installed, in any spelling.
      {nullptr, nullptr, "en_US.UTF-8", kUtf8},
      {nullptr, nullptr, "C.UTF-8", kUtf8},
      {nullptr, nullptr, "de_DE.utf8", kUtf8},
      {nullptr, nullptr, "fr_FR.Utf-8@euro", kUtf8},
      {nullptr, nullptr, "sr_RS.UTF8@latin", kUtf8},
      // Nothing says UTF-8.
      {nullptr, nullptr, nullptr, kAscii},
      {nullptr, nullptr, "C", kAscii},
      {nullptr, nullptr, "POSIX", kAscii},
      {nullptr, nullptr, "en_US.ISO-8859-1", kAscii},
      {nullptr, nullptr, "en_US", kAscii},
      {nullptr, nullptr, "utf", kAscii},
      // LC_ALL before LC_CTYPE before LANG, either way round.
      {"C", nullptr, "en_US.UTF-8", kAscii},
      {"en_US.UTF-8", nullptr, "C", kUtf8},
      {nullptr, "C", "en_US.UTF-8", kAscii},
      {nullptr, "en_US.UTF-8", "C", kUtf8},
      {"C", "en_US.UTF-8", "en_US.UTF-8", kAscii},
      {"C.UTF-8", "C", "C", kUtf8},
      // An empty variable is one that is not set.
      {"", nullptr, "en_US.UTF-8", kUtf8},
      {"", "", "en_US.UTF-8", kUtf8},
      {"", "", "", kAscii},
      {"", "C", "en_US.UTF-8", kAscii},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charsetOfLocale(c.lcAll, c.lcCtype, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lcCtype ? c.lcCtype : "(unset)") << " / "
        << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace tallywick
