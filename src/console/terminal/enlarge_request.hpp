// What a terminal too small for the screen shows instead: a request to make it
// larger, worded for the terminal's own width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallywick {

// `text` broken into lines of at most `width` characters, at spaces where it
// can be; a word longer than a line is cut. ASCII text only.
std::vector<std::string> wrapWords(std::string_view text, int width);

// The request for a terminal of `rows` by `columns`, wrapped to its width.
// Where a display is there (`displayThere`), it also says that the window
// needs no terminal at all.
std::vector<std::string> enlargeRequestLines(int rows, int columns, bool displayThere);

}  // namespace tallywick
