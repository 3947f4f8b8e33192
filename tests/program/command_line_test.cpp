// The command line, case by case: what each asks for, and what is said about
// one that is wrong.
#include "program/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tallywick {
namespace {

CommandLine parse(const std::vector<std::string_view>& arguments) {
  return parseCommandLine(arguments);
}

TEST(CommandLine, WhatEachAsksFor) {
  const struct {
    std::vector<std::string_view> arguments;
    Display display;
    std::optional<double> seed;
    bool help;
    bool version;
  } cases[] = {
      {{}, Display::Choose, std::nullopt, false, false},
      {{"--terminal"}, Display::Terminal, std::nullopt, false, false},
      {{"--window"}, Display::Window, std::nullopt, false, false},
      {{"--seed", "1"}, Display::Choose, 1.0, false, false},
      {{"--seed=-2.5"}, Display::Choose, -2.5, false, false},
      {{"--window", "--seed", "7", "--seed", "8"}, Display::Window, 8.0, false, false},
      {{"--help"}, Display::Choose, std::nullopt, true, false},
      {{"-h", "--version"}, Display::Choose, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, "") << shown;
    EXPECT_EQ(line.options.display, c.display) << shown;
    EXPECT_EQ(line.options.drill.seed, c.seed) << shown;
    EXPECT_EQ(line.options.help, c.help) << shown;
    EXPECT_EQ(line.options.version, c.version) << shown;
  }
}

TEST(CommandLine, SaysWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "--bogus: unknown option"},
      {{"-x"}, "-x: unknown option"},
      {{"extra"}, "extra: not an option (the drill takes no other arguments)"},
      {{"--seed"}, "--seed: needs a number"},
      {{"--seed", "abc"}, "--seed abc: not a number"},
      {{"--seed", "1x"}, "--seed 1x: not a number"},
      {{"--seed", "inf"}, "--seed inf: not a number"},
      {{"--seed", "nan"}, "--seed nan: not a number"},
      {{"--seed="}, "--seed=: not a number"},
      {{"--seed=abc"}, "--seed=abc: not a number"},
      {{"--terminal", "--window"}, "--terminal and --window: only one of them"},
      {{"--window", "--seed", "1", "--terminal"}, "--terminal and --window: only one of them"},
      // The first fault is the one named.
      {{"--seed", "x", "--bogus"}, "--seed x: not a number"},
      {{"--help", "--bogus"}, "--bogus: unknown option"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.arguments).error, c.error) << ::testing::PrintToString(c.arguments);
  }
}

// The history's options: whose it is, whether it is kept, and the commands
// that read it. A name is taken as it is written, or refused with why.
TEST(CommandLine, TheHistorysOptions) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string child;
    bool noHistory;
    HistoryCommand history;
    std::string error;
  } cases[] = {
      {{}, "child", false, HistoryCommand::None, ""},
      {{"--child", "Ada"}, "Ada", false, HistoryCommand::None, ""},
      {{"--child=Zoë Ann"}, "Zoë Ann", false, HistoryCommand::None, ""},
      {{"--child", "--no-history"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot begin with \"-\" (it would read as an option)"},
      {{"--no-history", "--seed", "1"}, "child", true, HistoryCommand::None, ""},
      {{"--history", "--child", "Bo"}, "Bo", false, HistoryCommand::Table, ""},
      {{"--history-csv"}, "child", false, HistoryCommand::Csv, ""},
      {{"--child"}, "child", false, HistoryCommand::None, "--child: needs a name"},
      {{"--child", ""}, "", false, HistoryCommand::None, "--child: a child's name cannot be empty"},
      {{"--child", std::string_view("0123456789012345678901234567890123456789x")},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name can have at most 40 characters"},
      {{"--child", "a\x1b[2J"},
       "",
       false,
       HistoryCommand::None,
       "--child: a child's name cannot hold control characters"},
      {{"--history", "--history-csv"},
       "child",
       false,
       HistoryCommand::Csv,
       "--history and --history-csv: only one of them"},
      {{"--no-history", "--history"},
       "child",
       true,
       HistoryCommand::Table,
       "--no-history and --history: only one of them"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << shown;
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.options.drill.child, c.child) << shown;
    EXPECT_EQ(line.options.noHistory, c.noHistory) << shown;
    EXPECT_EQ(line.options.history, c.history) << shown;
  }
}

}  // namespace
}  // namespace tallywick
