// The worksheets of a seed: the drill's own generator makes the sheets and
// paper lays them out, so a printed sheet is the drilled sheet and paper
// needs to know nothing of how sheets are made. Shared by --print and the
// page's Print dialog.
#pragma once

#include "paper/page_shapes.hpp"
#include "paper/worksheet_layout.hpp"

namespace tallywick {

// The pages for the request's sheets, from sheet `request.firstSheet` (1
// when less) of its seed at its largest sum. Throws std::overflow_error where
// the drill would stop with error 6.
paper::Document layOutDrilledWorksheets(const paper::WorksheetRequest& request);

}  // namespace tallywick
