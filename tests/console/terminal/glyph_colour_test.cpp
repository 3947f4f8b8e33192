#include <gtest/gtest.h>

#include <set>

#include "console/terminal/colour_map.hpp"
#include "console/terminal/glyph_text.hpp"

namespace tallywick {
namespace {

TEST(GlyphText, Utf8GivesTheCodePage437Forms) {
  struct Case {
    int glyph;
    const char* text;
  } cases[] = {
      {3, "\u2665"},   {1, "\u263a"},   {7, "\u2022"},   {13, "\u266a"},  {31, "\u25bc"},  {32, " "},
      {65, "A"},       {126, "~"},      {127, "\u2302"}, {128, "\u00c7"}, {156, "\u00a3"}, {176, "\u2591"},
      {179, "\u2502"}, {185, "\u2563"}, {186, "\u2551"}, {187, "\u2557"}, {188, "\u255d"}, {196, "\u2500"},
      {200, "\u255a"}, {201, "\u2554"}, {202, "\u2569"}, {203, "\u2566"}, {204, "\u2560"}, {205, "\u2550"},
      {206, "\u256c"}, {219, "\u2588"}, {220, "\u2584"}, {223, "\u2580"}, {224, "\u03b1"}, {227, "\u03c0"},
      {251, "\u221a"}, {254, "\u25a0"}, {255, "\u00a0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminalGlyphText(static_cast<std::uint8_t>(c.glyph), TerminalCharset::Utf8), c.text) << c.glyph;
}

TEST(GlyphText, Utf8FormsAreDistinct) {
  std::set<std::string> seen;
  // Glyph 32 is a space and 255 a no-break space, so even these two blanks count as different
  // texts.
  for (int glyph = 1; glyph < 256; ++glyph) {
    const std::string text = terminalGlyphText(static_cast<std::uint8_t>(glyph), TerminalCharset::Utf8);
    EXPECT_TRUE(seen.insert(text).second) << "glyph " << glyph << " repeats " << text;
  }
}

TEST(GlyphText, AsciiStandInsStayReadable) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const std::string text = terminalGlyphText(static_cast<std::uint8_t>(glyph), TerminalCharset::Ascii);
    // One character per glyph keeps the columns aligned, and the assertion must hold before
    // text[0] is read.
    ASSERT_EQ(text.size(), 1u) << glyph;
    EXPECT_GE(text[0], 0x20) << glyph;
    EXPECT_LT(text[0], 0x7F) << glyph;
  }
  for (int glyph = 32; glyph < 127; ++glyph)
    EXPECT_EQ(asciiStandIn(static_cast<std::uint8_t>(glyph)), glyph);
  struct Case {
    int glyph;
    char standIn;
  } cases[] = {{3, '*'},   {186, '|'}, {205, '='}, {185, '+'}, {187, '+'}, {188, '+'}, {200, '+'},
               {201, '+'}, {202, '+'}, {203, '+'}, {204, '+'}, {206, '+'}, {219, '#'}, {220, '#'},
               {223, '#'}, {196, '-'}, {179, '|'}, {130, 'e'}, {255, ' '}};
  for (const Case& c : cases)
    EXPECT_EQ(asciiStandIn(static_cast<std::uint8_t>(c.glyph)), c.standIn) << c.glyph;
}

TEST(ColourMap, PcColoursInTerminalOrder) {
  // The PC keeps blue in bit 0 and red in bit 2, the terminal the reverse, so those bits swap
  // while green and bright stay: 3 becomes 6, and 12 becomes 9.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(terminalColourOf(pc), expected[pc]) << pc;
}

TEST(ColourMap, BrightIsBoldWithEightColours) {
  struct Case {
    const char* name;
    std::uint8_t attribute;
    int terminalColours;
    // Foreground, background, bold, blink. In 0xBC the low digit 12 gives foreground 9, bits 4 to
    // 6 hold 3 and give background 6, and bit 7 is blink. With 8 colours, 0x0E drops its bright
    // bit to become 3 and bold; without colours both are -1 and bold alone marks brightness.
    CellLook look;
  } cases[] = {
      {"yellow on black, 256 colours", 0x0E, 256, {11, 0, false, false}},
      {"yellow on black, 16 colours", 0x0E, 16, {11, 0, false, false}},
      {"yellow on black, 8 colours", 0x0E, 8, {3, 0, true, false}},
      {"red on black, 8 colours", 0x04, 8, {1, 0, false, false}},
      {"blue on black, 16 colours", 0x01, 16, {4, 0, false, false}},
      {"grey on blue", 0x17, 16, {7, 4, false, false}},
      {"blinking light red on cyan", 0xBC, 16, {9, 6, false, true}},
      {"blinking white, 8 colours", 0x8F, 8, {7, 0, true, true}},
      {"yellow without colours", 0x0E, 0, {-1, -1, true, false}},
      {"grey without colours", 0x07, 2, {-1, -1, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lookOfAttribute(c.attribute, c.terminalColours), c.look) << c.name;
}

}  // namespace
}  // namespace tallywick
