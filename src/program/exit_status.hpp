// How the program ends, as a number its caller (a shell, a desktop, the
// page's script) can act on. The program and the page end the same cause with
// the same status.
#pragma once

namespace tallywick {

// Esc at the end of a sheet, or Ctrl+C (the PC's Ctrl+Break).
inline constexpr int kExitNormal = 0;
// Output the program was asked for could not be written (the --help or
// --version text to a full disk or a closed pipe).
inline constexpr int kExitOutputFailed = 1;
// The program cannot start: wrong options, no terminal or display, a seed
// that is no number.
inline constexpr int kExitCannotStart = 2;
// A fatal error ends with its own error number, the one its line shows
// (kErrorIllegalArgument and kErrorOverflow, console/fault_site.hpp).
// An unexpected exception: a fault of the program itself (sysexits'
// EX_SOFTWARE), kept apart from every status above.
inline constexpr int kExitInternalError = 70;

}  // namespace tallywick
