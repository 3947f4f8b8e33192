// Numbers shown after " at pgm-ctr:" in a fatal error line, so that a report
// a parent reads out says which step failed. They are stable: changing one
// changes what users and the golden files see.
#pragma once

namespace tallywick {

inline constexpr int kErrorIllegalArgument = 5;
inline constexpr int kErrorOverflow = 6;

enum class FaultSite : int {
  Locate = 1,
  SetColour = 2,
  CharText = 3,
  MusicTempo = 10,
  MusicOctave = 11,
  ProblemSum = 20,
};

}  // namespace tallywick
