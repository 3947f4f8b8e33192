#include "console/terminal/terminal_title.hpp"

#include "console/ascii.hpp"
#include "console/terminal/terminal_description.hpp"

namespace tallywick {

namespace {

// xterm's operating system command 2 sets the title alone (0 would set the
// icon's name too); CSI 22;0 t and 23;0 t push and pop its stack of titles.
constexpr std::string_view kXtermTitleStart = "\x1b]2;";
constexpr std::string_view kXtermTitleEnd{&kBell, 1};
constexpr std::string_view kXtermSaveTitle = "\x1b[22;0t";
constexpr std::string_view kXtermRestoreTitle = "\x1b[23;0t";

}  // namespace

TitleStrings loadTitleStrings() {
  TitleStrings strings;
  if (terminfoFlag("XT")) {
    strings.start = kXtermTitleStart;
    strings.end = kXtermTitleEnd;
    strings.save = kXtermSaveTitle;
    strings.restore = kXtermRestoreTitle;
    return strings;
  }
  const std::string toStatusLine = terminfoString("tsl");
  const std::string fromStatusLine = terminfoString("fsl");
  if (terminfoFlag("hs") && !toStatusLine.empty() && !fromStatusLine.empty()) {
    strings.start = toStatusLine;
    strings.end = fromStatusLine;
    strings.clear = terminfoString("dsl");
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
