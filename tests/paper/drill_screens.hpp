// What the drill itself shows, read off the test machine's screen, and what a
// printed PDF holds, read back by poppler's tools: the two sides that the
// printed sheets must agree on.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "state/drill_state.hpp"

namespace tallywick::testing {

// A problem as written: the two addends' texts, without spaces.
struct WrittenProblem {
  std::string first;
  std::string second;
  friend bool operator==(const WrittenProblem&, const WrittenProblem&) = default;
};
using WrittenSheet = std::array<WrittenProblem, kProblemsPerSheet>;
inline void PrintTo(const WrittenProblem& problem, std::ostream* out) {
  *out << problem.first << " + " << problem.second;
}

// The first `count` sheets the drill shows for `seed` and `largestSum`, each
// read from its boxes on the screen: the drill is run on the test machine and
// each sheet stopped with F1 and left with Space.
std::vector<WrittenSheet> sheetsTheDrillShows(double seed, std::optional<float> largestSum, int count);

// ---------------------------------------------------------------- a PDF read back

// The standard output of a shell command; `status` its exit status.
std::string commandOutput(const std::string& command, int* status = nullptr);

int pdfPageCount(const std::filesystem::path& pdf);
// pdfinfo's "Page size" line, e.g. "595.276 x 841.89 pts (A4)".
std::string pdfPageSize(const std::filesystem::path& pdf);
// pdffonts' rows: each font's name and whether it is embedded.
std::vector<std::pair<std::string, bool>> pdfFonts(const std::filesystem::path& pdf);
// The words of pages `first` to `last` in the order they were drawn.
std::vector<std::string> pdfWords(const std::filesystem::path& pdf, int first, int last);

struct WordBox {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::vector<WordBox> pdfWordBoxes(const std::filesystem::path& pdf, int page);

// A worksheet page's words: the header, the problems (first addend, "+",
// second addend, in the order of the boxes) and the foot. Empty problems when
// the words are not in that shape.
struct PrintedPage {
  std::vector<std::string> header;
  std::vector<WrittenProblem> problems;
  std::string foot;
};
PrintedPage readWorksheetPage(const std::vector<std::string>& words);

// The answer key's pages: each sheet's number and its sums in order, the
// names of a large print's parts left out.
std::vector<std::pair<int, std::vector<std::string>>> readAnswerKey(const std::vector<std::string>& words);

}  // namespace tallywick::testing
