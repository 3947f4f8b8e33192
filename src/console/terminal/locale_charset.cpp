/*
 * Chooses the terminal's charset by searching the deciding locale variable's value for a UTF-8
 * name, with reading the environment kept apart from judging the values.
 */
#include "console/terminal/locale_charset.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "console/ascii.hpp"

namespace tallywick {

namespace {

// Only `text` is lowercased, so `lowerPart` must already be lowercase or its capitals never match.
bool containsIgnoringCase(std::string_view text, std::string_view lowerPart) {
  const auto found = std::search(text.begin(), text.end(), lowerPart.begin(), lowerPart.end(),
                                 [](char a, char b) { return asciiLowercase(a) == b; });
  return found != text.end();
}

}  // namespace

TerminalCharset charsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    // An empty variable counts as not set, as the C library treats it.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name(value);
    const bool utf8 = containsIgnoringCase(name, "utf-8") || containsIgnoringCase(name, "utf8");
    // Returns either way: LC_ALL=C gives ASCII even when LANG=en_US.UTF-8.
    return utf8 ? TerminalCharset::Utf8 : TerminalCharset::Ascii;
  }
  return TerminalCharset::Ascii;
}

TerminalCharset charsetOfEnvironment() {
  // Argument order is precedence; getenv's nullptr for an unset variable is skipped there.
  return charsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace tallywick
