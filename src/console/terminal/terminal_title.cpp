#include "console/terminal/terminal_title.hpp"

#include <curses.h>
#include <term.h>

#undef lines
#undef columns

namespace tallywick {

namespace {

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool flag(const char* name) {
  return tigetflag(name) > 0;
}

// xterm's operating system command 2 sets the title alone (0 would set the
// icon's name too); CSI 22;0 t and 23;0 t push and pop its stack of titles.
constexpr std::string_view kXtermTitleStart = "\x1b]2;";
constexpr std::string_view kXtermTitleEnd = "\x07";
constexpr std::string_view kXtermSaveTitle = "\x1b[22;0t";
constexpr std::string_view kXtermRestoreTitle = "\x1b[23;0t";

}  // namespace

TitleStrings loadTitleStrings() {
  TitleStrings strings;
  if (flag("XT")) {
    strings.start = kXtermTitleStart;
    strings.end = kXtermTitleEnd;
    strings.save = kXtermSaveTitle;
    strings.restore = kXtermRestoreTitle;
    return strings;
  }
  const std::string toStatusLine = capability("tsl");
  const std::string fromStatusLine = capability("fsl");
  if (flag("hs") && !toStatusLine.empty() && !fromStatusLine.empty()) {
    strings.start = toStatusLine;
    strings.end = fromStatusLine;
    strings.clear = capability("dsl");
  }
  return strings;
}

std::string titleBytes(const TitleStrings& strings, std::string_view title) {
  if (strings.start.empty()) return {};
  if (title.empty()) title = kProgramTitle;
  std::string bytes = strings.start;
  for (const char c : title) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) bytes += c;
  }
  return bytes + strings.end;
}

}  // namespace tallywick
