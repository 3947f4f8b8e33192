// Whether the terminal speaks UTF-8, decided as terminals and multiplexers
// decide it: from what the locale variables name, not from whether that
// locale is installed here. A user with LANG=en_US.UTF-8 on a machine that
// only has C.UTF-8 still has a UTF-8 terminal in front of them.
#pragma once

#include "console/terminal/glyph_text.hpp"

namespace tallywick {

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides
// (nullptr for one that is not set): UTF-8 when it names "UTF-8" or "utf8" in
// any case, ASCII otherwise and when none is set.
TerminalCharset charsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The same for this process's environment. Reads only; the process locale
// is left as it is.
TerminalCharset charsetOfEnvironment();

}  // namespace tallywick
