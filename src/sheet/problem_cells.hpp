// Everything drawn inside the twelve boxes: the problems, the block frame of
// the current box, the typed answer, the marks, and the blanking of all boxes.
//
// These run while the F1 trap may be armed, so each one passes a stop point
// before every one of its steps; an F1 press can leave its work half done,
// and whatever colour it had set stays in force.
#pragma once

#include <string>

#include "console/console.hpp"

namespace tallywick {

// The sheet draws from the drill's one record, which the drill owns; the
// sheet's headers name it without depending on the drill's.
struct DrillState;

// Prints all twelve problems right-aligned in their boxes and sets each
// problem's answer row and column, counting currentProblem from 1 to 13.
void layOutSheet(DrillState& state, Console& console);

// Box p (1 to 12) in a blue block frame; ends with the text colour and the print
// position at the problem's answer.
void drawHighlight(const DrillState& state, Console& console, int p);

// The same glyphs in black; ends with the text colour, print position unmoved.
void eraseHighlight(const DrillState& state, Console& console, int p);

// Ends the text in the box's middle column, as every right-aligned item does.
void echoAnswer(const DrillState& state, Console& console, int p, const std::string& text);

// Six spaces on the answer row from `column`, wide enough for any old echo.
void blankAnswer(const DrillState& state, Console& console, int p, int column);

// Two red hearts one column after the echo; ends with the text colour.
void markCorrect(const DrillState& state, Console& console, int p);

// "wrong" and "its " with the sum, both stored in answerText before printing.
// Uses the highlight's bottom row, so the highlight must be erased first.
void markWrong(DrillState& state, Console& console, int p);

// Blanks every box interior, leaving the walls alone.
void clearCells(const DrillState& state, Console& console);

}  // namespace tallywick
