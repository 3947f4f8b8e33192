// Terminfo strings carry delays for slow serial terminals as "$<5>" markers
// (milliseconds, as in "5", "5.5", "5*" per line affected, "5/" mandatory),
// which tputs turns into waits or pad characters and never sends. Over a
// pseudo-terminal or a fast line no wait is needed, so the markers are simply
// taken out before a string is used.
#pragma once

#include <string>
#include <string_view>

namespace tallywick {

// The string without its well-formed delay markers; a "$" that does not begin
// one is an ordinary character and stays.
std::string withoutPadding(std::string_view capability);

}  // namespace tallywick
