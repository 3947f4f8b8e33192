/*
 * Supplies the two sides that the print tests compare: sheets read off the drill's screen, and
 * text read out of a finished PDF. For the first, a scripted run on the test machine leaves one
 * picture a sheet, whose boxes are turned into addend texts. For the second, poppler's command
 * line tools run through the shell, and their output is split into fields, words or boxes. Two
 * readers then sort such words into a worksheet page or an answer key.
 */
#include "paper/drill_screens.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "drill/controller.hpp"
#include "drill/drill_fixture.hpp"
#include "sheet/sheet_geometry.hpp"

namespace tallywick::testing {

namespace {

using namespace std::chrono_literals;

// Only spaces go. A text of nothing but spaces gives "", and readSheet tests for that before it
// looks at the first character.
std::string trimmed(std::string text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  const std::size_t to = text.find_last_not_of(' ');
  return text.substr(from, to - from + 1);
}

// Inside the highlight's sides, which the sheet stopped with F1 keeps on its
// current problem.
std::string boxRow(const ScreenImage& image, int row, int left) {
  std::string text;
  for (int column = left + 1; column < left + kBoxWidth - 1; ++column)
    text += static_cast<char>(image.at(row, column).glyph);
  return trimmed(text);
}

WrittenSheet readSheet(const ScreenImage& image) {
  WrittenSheet sheet;
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    const int top = boxTopOf(k);
    const int left = boxLeftOf(k);
    WrittenProblem& problem = sheet[static_cast<std::size_t>(k - 1)];
    problem.first = boxRow(image, top + 1, left);
    std::string second = boxRow(image, top + 2, left);
    // The second row holds the plus sign as well: "+  7" becomes "7" and "+ -2" becomes "-2", the
    // same form as the addends read from a printed page.
    if (!second.empty() && second.front() == '+') second = trimmed(second.substr(1));
    problem.second = second;
  }
  return sheet;
}

}  // namespace

std::vector<WrittenSheet> sheetsTheDrillShows(double seed, std::optional<float> largestSum, int count) {
  // Sheet j (from 0) is on the screen from 2j s, stopped at 2j + 1 s and left
  // at 2j + 2 s; the last picture before that is the whole sheet.
  TestMachine machine;
  machine.at(0s).type("x");
  for (int j = 0; j < count; ++j) {
    machine.at(std::chrono::seconds(2 * j + 1)).pressF1();
    if (j + 1 < count) machine.at(std::chrono::seconds(2 * j + 2)).type(" ");
  }
  machine.at(std::chrono::seconds(2 * count)).type("\x1b");
  std::vector<ScreenImage> last(static_cast<std::size_t>(count));
  WatchedConsole watched(machine);
  watched.watching.onPresent = [&last, count](Nanos at, const ScreenImage& image) {
    // The whole part of the division is the sheet's index: with a count of 2, a picture at 3.9 s
    // belongs to sheet 1, while one at 4 s gives 2 and is dropped. Each later picture of a sheet
    // replaces the one before.
    const auto j = static_cast<int>(at / 2s);
    if (j < count) last[static_cast<std::size_t>(j)] = image;
  };
  DrillOptions options;
  options.seed = seed;
  options.largestSum = largestSum;
  try {
    runDrill(watched.console, options);
  } catch (const ProgramEnd&) {
  }
  std::vector<WrittenSheet> sheets;
  for (const ScreenImage& image : last)
    sheets.push_back(readSheet(image));
  return sheets;
}

// When the pipe cannot be opened, `status` keeps the caller's value, so a caller that checks it
// should start from a failing one such as -1.
std::string commandOutput(const std::string& command, int* status) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  const int result = ::pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

namespace {

std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

std::string infoField(const std::filesystem::path& pdf, const std::string& field) {
  std::istringstream lines(commandOutput("pdfinfo " + quoted(pdf) + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    // The colon belongs to the match, and the match must be at the line's start, so that a longer
    // field name beginning with the same letters is not taken.
    if (line.rfind(field + ":", 0) == 0) return trimmed(line.substr(field.size() + 1));
  }
  return "";
}

}  // namespace

int pdfPageCount(const std::filesystem::path& pdf) {
  const std::string pages = infoField(pdf, "Pages");
  // No "Pages" line, as when pdfinfo cannot read the file, gives -1, which no real page count
  // equals.
  return pages.empty() ? -1 : std::stoi(pages);
}

std::string pdfPageSize(const std::filesystem::path& pdf) {
  return infoField(pdf, "Page size");
}

std::vector<std::pair<std::string, bool>> pdfFonts(const std::filesystem::path& pdf) {
  std::istringstream lines(commandOutput("pdffonts " + quoted(pdf) + " 2>/dev/null"));
  std::string line;
  std::vector<std::pair<std::string, bool>> fonts;
  int row = 0;
  while (std::getline(lines, line)) {
    if (++row <= 2) continue;  // the heading and its rule
    std::istringstream fields(line);
    std::string name, type, encoding, embedded;
    // A row with "Type 1 WinAnsi yes" first puts "1" in encoding and "WinAnsi" in embedded; the
    // further read below then replaces that with "yes".
    fields >> name >> type >> encoding >> embedded;
    // A type of two words ("Type 1", "CID TrueType") shifts the columns.
    if (encoding != "WinAnsi" && encoding != "Custom" && encoding != "Identity-H" && encoding != "Builtin")
      fields >> embedded;
    fonts.emplace_back(name, embedded == "yes");
  }
  return fonts;
}

std::vector<std::string> pdfWords(const std::filesystem::path& pdf, int first, int last) {
  std::istringstream text(commandOutput("pdftotext -raw -f " + std::to_string(first) + " -l " + std::to_string(last) +
                                        " " + quoted(pdf) + " - 2>/dev/null"));
  std::vector<std::string> words;
  std::string word;
  while (text >> word)
    words.push_back(word);
  return words;
}

std::vector<WordBox> pdfWordBoxes(const std::filesystem::path& pdf, int page) {
  const std::string html = commandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                         " " + quoted(pdf) + " - 2>/dev/null");
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<WordBox> boxes;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kWord); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    boxes.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return boxes;
}

PrintedPage readWorksheetPage(const std::vector<std::string>& words) {
  PrintedPage page;
  std::size_t i = 0;
  // Without the word "Time" all the words land in the header, and the problems and the foot stay
  // empty.
  while (i < words.size() && words[i] != "Time")
    page.header.push_back(words[i++]);
  if (i < words.size()) page.header.push_back(words[i++]);
  // pdftotext makes one word of "+ -2", where a single column parts them.
  for (;;) {
    // "7 + 5" takes three words; "7 +-2" takes two and gives "-2" as second addend. The foot's
    // "seed 1, sheet 1" fits neither form and so ends the loop.
    if (i + 2 < words.size() && words[i + 1] == "+") {
      page.problems.push_back({words[i], words[i + 2]});
      i += 3;
    } else if (i + 1 < words.size() && words[i + 1].size() > 1 && words[i + 1].front() == '+') {
      page.problems.push_back({words[i], words[i + 1].substr(1)});
      i += 2;
    } else {
      break;
    }
  }
  for (; i < words.size(); ++i)
    page.foot += (page.foot.empty() ? "" : " ") + words[i];
  return page;
}

std::vector<std::pair<int, std::vector<std::string>>> readAnswerKey(const std::vector<std::string>& words) {
  std::vector<std::pair<int, std::vector<std::string>>> key;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "Sheet") continue;
    std::vector<std::string> sums;
    // A large print's key names each half page: "part 1 of 2".
    for (std::size_t k = i + 2;
         k < words.size() && sums.size() < static_cast<std::size_t>(kProblemsPerSheet) && words[k] != "Sheet"; ++k) {
      if (words[k] == "part" && k + 3 < words.size() && words[k + 2] == "of") {
        // Three here and one from the loop's own step pass all four words of "part 1 of 2".
        k += 3;
        continue;
      }
      sums.push_back(words[k]);
    }
    // A sheet cut short by the next "Sheet" or by the end of the words is still entered, with
    // fewer sums, so a comparison with the full list fails.
    key.emplace_back(std::stoi(words[i + 1]), sums);
  }
  return key;
}

}  // namespace tallywick::testing
