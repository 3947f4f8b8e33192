// The program's own name as its window, its terminal and its page show it
// where the drill has nothing else to say.
#pragma once

#include <string_view>

namespace tallywick {

inline constexpr std::string_view kProgramTitle = "Tallywick";

}  // namespace tallywick
