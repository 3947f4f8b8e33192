// The signals a thread's own fault raises. Each thread takes them itself, and
// the terminal's handler for them gives the terminal back before the crash
// goes on.
#pragma once

#include <signal.h>

namespace tallywick {

inline constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

}  // namespace tallywick
