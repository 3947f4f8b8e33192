// How the program ends, as a number its caller (a shell, a desktop, the
// page's script) can act on. The program and the page end the same cause with
// the same status.
#pragma once

namespace tallywick {

enum ExitStatus : int {
  // Esc at the end of a sheet, or Ctrl+C (the PC's Ctrl+Break).
  kExitNormal = 0,
  // Output the program was asked for could not be written (the --help or
  // --version text to a full disk or a closed pipe).
  kExitOutputFailed = 1,
  // The program cannot start: wrong options, no terminal or display, a seed
  // that is no number.
  kExitCannotStart = 2,
  // (A fatal error ends with its own error number, the one its line shows:
  // kErrorIllegalArgument and kErrorOverflow, console/fault_site.hpp.)
  // An unexpected exception: a fault of the program itself (sysexits'
  // EX_SOFTWARE), kept apart from every status above.
  kExitInternalError = 70,
};

}  // namespace tallywick
