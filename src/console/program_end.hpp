// The one way out of the drill. Esc, Ctrl+Break and fatal errors all throw
// this after the tunes have played and the front end has let go; `main` (or a
// test) catches it and returns the status. Nothing below `main` calls exit().
#pragma once

namespace tallywick {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitCannotStart = 2;

struct ProgramEnd {
  int exitStatus = kExitNormal;
};

}  // namespace tallywick
