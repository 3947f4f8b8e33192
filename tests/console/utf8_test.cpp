/*
 * Checks the two steps from terminal bytes to a typed code: decoding one UTF-8 character from the
 * front of a buffer, then finding its code page 437 number. The decoder reports a status and a
 * length together, so that a reader can tell when to wait for more bytes and how many to drop when
 * they are broken.
 */
#include "console/utf8.hpp"

#include <gtest/gtest.h>

#include "console/cp437.hpp"

namespace tallywick {
namespace {

using Status = Utf8Character::Status;

// Terminals hand over what has arrived: a character cut between two reads
// must wait, a broken one must give way to what follows it.
TEST(Utf8, DecodesWhatHasArrived) {
  // For a broken or unfinished character the value is 0, and the length covers just the bytes that
  // belong to it.
  struct Case {
    const char* what;
    std::string_view bytes;
    Status status;
    char32_t character;
    std::size_t length;
  };
  // "\xE2\x99" followed by "5" has length 2, so the 5 survives as the next character; its literal
  // is split because the hex escape would otherwise swallow the digit. Overlong forms, surrogates
  // and values past U+10FFFF already fail at the second byte, which is why their length is 1.
  const Case cases[] = {
      {"ASCII", "7x", Status::Complete, U'7', 1},
      {"two bytes", "\xC3\xA9!", Status::Complete, U'\u00E9', 2},
      {"three bytes", "\xE2\x99\xA5", Status::Complete, U'\u2665', 3},
      {"four bytes", "\xF0\x9F\x98\x80", Status::Complete, U'\U0001F600', 4},
      {"cut after the lead", "\xE2", Status::Incomplete, 0, 1},
      {"cut after two of three", "\xE2\x99", Status::Incomplete, 0, 2},
      {"a lead without its continuation",
       "\xE2\x99"
       "5",
       Status::Invalid, 0, 2},
      {"a continuation byte alone", "\x80", Status::Invalid, 0, 1},
      {"an overlong lead", "\xC0\xAF", Status::Invalid, 0, 1},
      {"past the last character", "\xF5\x80\x80\x80", Status::Invalid, 0, 1},
      {"a digit in three bytes", "\xE0\x80\xB7", Status::Invalid, 0, 1},
      {"a digit in four bytes", "\xF0\x80\x80\xB7", Status::Invalid, 0, 1},
      {"a surrogate", "\xED\xA0\x80", Status::Invalid, 0, 1},
      {"the last surrogate's neighbour", "\xED\x9F\xBF", Status::Complete, U'\uD7FF', 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", Status::Invalid, 0, 1},
      {"U+10FFFF itself", "\xF4\x8F\xBF\xBF", Status::Complete, U'\U0010FFFF', 4},
  };
  for (const Case& c : cases) {
    const Utf8Character decoded = decodeUtf8(c.bytes);
    EXPECT_EQ(decoded.status, c.status) << c.what;
    EXPECT_EQ(decoded.character, c.character) << c.what;
    EXPECT_EQ(decoded.length, c.length) << c.what;
  }
}

TEST(Utf8, TypedCharactersFindCp437) {
  EXPECT_EQ(typedCp437(U' '), 32);  // not the blank of code 0
  EXPECT_EQ(typedCp437(U'~'), 126);
  EXPECT_EQ(typedCp437(U'\u00C7'), 128);
  EXPECT_EQ(typedCp437(U'\u00A0'), 255);
  EXPECT_EQ(typedCp437(U'\u2665'), std::nullopt);  // the heart is code 3, a control key
  EXPECT_EQ(typedCp437(U'\u2302'), std::nullopt);  // the house is code 127, Ctrl+Backspace
  EXPECT_EQ(typedCp437(U'\u20AC'), std::nullopt);
  // The way there and back must give the same code, so no two codes in the upper half may share a
  // character.
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(typedCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
}

}  // namespace
}  // namespace tallywick
