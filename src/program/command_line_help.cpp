/*
 * Turns the option table into the two texts a user reads: the usage and --help. Both take names
 * and arguments from the rows of optionTable(), so a new row shows up without a change here,
 * provided its group and forms are in the two lists below. Rows become words, and appendWrapped
 * sets the words into lines of limited width. helpText starts with usageText's result, then goes
 * through the table once per group.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "program/command_line.hpp"

namespace tallywick {

namespace {

constexpr std::size_t kWidth = 79;

constexpr std::string_view kHistoryNote =
    "The history is kept on this computer alone, in $XDG_STATE_HOME/tallywick/history.sqlite3 "
    "(~/.local/state/tallywick/history.sqlite3 without it); removing that file deletes it.";

constexpr std::string_view kKeys =
    "Keys: the digits, Backspace and Enter answer a problem. F1 stops the clock. At the end of a sheet: Space "
    "starts a new sheet, / sets the largest sum, Esc ends. Ctrl+C (Ctrl+Break) ends the drill: at once while a "
    "problem waits or a sum is typed, with the next key on the title screen and at the end of a sheet. "
    "Everything in full: man 6 tallywick.";

// A group missing here would drop its options from --help without any error, although the parser's
// table still held them.
constexpr OptionGroup kGroups[] = {OptionGroup::Drill, OptionGroup::History, OptionGroup::PracticeAndReports,
                                   OptionGroup::Printing, OptionGroup::Rest};

// The order of the usage's lines. A form not listed gets no line, whatever the rows say.
constexpr UsageForm kForms[] = {UsageForm::Drill,  UsageForm::Reading, UsageForm::Children, UsageForm::Import,
                                UsageForm::Report, UsageForm::Print,   UsageForm::Help};

// Appends `words` to `out`, whose last line is `column` long, breaking lines
// before kWidth and starting each new one with `indent` spaces.
void appendWrapped(std::string& out, std::size_t column, std::size_t indent, const std::vector<std::string>& words) {
  // The first word never breaks the line, since the caller has already placed the text before it.
  // A word is never split, so one longer than the line runs past kWidth. Widths are counted in
  // bytes, which equal columns only for ASCII text.
  bool first = true;
  for (const std::string& word : words) {
    if (!first && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  out += '\n';
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a further space find gives npos, which min cuts to the text's end; `at` then passes
    // the end and the loop stops. Runs of spaces yield no empty words.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string written(const OptionRow& row) {
  return row.argument.empty() ? std::string(row.name) : std::string(row.name) + " " + std::string(row.argument);
}

// One way of starting the program: the options that begin it, then the
// others it takes in brackets, those of the first option's group first.
std::vector<std::string> usageWords(UsageForm form) {
  std::vector<std::string> words{"tallywick"};
  const OptionRow* leader = nullptr;
  for (const OptionRow& row : optionTable()) {
    if (!hasForm(row.leads, form)) continue;
    if (leader != nullptr) words.emplace_back("|");
    // Split at spaces, so a line may break between a leading option and its argument; a bracketed
    // option below is one word and stays whole.
    for (const std::string& word : wordsOf(written(row)))
      words.push_back(word);
    if (leader == nullptr) leader = &row;
  }
  for (const bool ownGroup : {true, false}) {
    for (const OptionRow& row : optionTable()) {
      if (!hasForm(row.forms, form) || hasForm(row.leads, form)) continue;
      // The first pass takes the rows of the leader's group, the second all others. Without a
      // leader everything falls to the second pass, in table order.
      if ((leader != nullptr && row.group == leader->group) != ownGroup) continue;
      words.push_back("[" + written(row) + "]");
    }
  }
  return words;
}

}  // namespace

std::string_view optionGroupTitle(OptionGroup group) {
  switch (group) {
    case OptionGroup::Drill:
      return "The drill";
    case OptionGroup::History:
      return "The history";
    case OptionGroup::PracticeAndReports:
      return "Practice and reports";
    case OptionGroup::Printing:
      return "Printing worksheets";
    case OptionGroup::Rest:
      return "The rest";
  }
  return {};
}

std::string usageText() {
  std::string out;
  constexpr std::string_view kFirst = "usage: ";
  for (const UsageForm form : kForms) {
    const std::vector<std::string> words = usageWords(form);
    if (words.size() == 1) continue;  // no option of it is built here
    out += out.empty() ? std::string(kFirst) : std::string(kFirst.size(), ' ');
    // Continued lines start under the first option.
    appendWrapped(out, kFirst.size(), kFirst.size() + std::string_view("tallywick ").size(), words);
  }
  return out;
}

std::string helpText() {
  constexpr std::size_t kNameColumn = 2;
  constexpr std::size_t kHelpColumn = 24;
  std::string out = usageText() + "\nTallywick: sheets of twelve addition problems for a young child.\n";
  for (const OptionGroup group : kGroups) {
    out += "\n" + std::string(optionGroupTitle(group)) + ":\n";
    for (const OptionRow& row : optionTable()) {
      if (row.group != group) continue;
      std::string entry = std::string(kNameColumn, ' ') + written(row);
      if (!row.alias.empty()) entry += ", " + std::string(row.alias);
      // At least two spaces must part name and help, otherwise the help starts on the next line. "
      // --seed N" is 10 long and gets 14 spaces; an entry of 22 still fits, one of 23 does not.
      entry += entry.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                              : std::string(kHelpColumn - entry.size(), ' ');
      out += entry;
      appendWrapped(out, kHelpColumn, kHelpColumn, wordsOf(row.help));
    }
    if (group == OptionGroup::History) {
      out += std::string(kNameColumn, ' ');
      appendWrapped(out, kNameColumn, kNameColumn, wordsOf(kHistoryNote));
    }
  }
  out += '\n';
  appendWrapped(out, 0, 0, wordsOf(kKeys));
  return out;
}

}  // namespace tallywick
