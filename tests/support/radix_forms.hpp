// The radix forms of a typed number ("&H" hexadecimal, "&O", "&Q" or a bare
// "&" octal, "&B" binary) with the value each stands for: every reader of a
// typed number (the drill's "/" input, the command line's largest sum) must
// take them alike, so their tests share one table.
#pragma once

namespace tallywick::testing {

struct RadixForm {
  const char* text;
  int value;
};

inline constexpr RadixForm kRadixForms[] = {
    {"&H1F", 31},
    {"&h1f", 31},
    {"&O17", 15},
    {"&Q17", 15},
    {"&17", 15},
    {"&B101", 5},
    // 16 bits with the sign in the highest.
    {"&HFFFF", -1},
};

}  // namespace tallywick::testing
