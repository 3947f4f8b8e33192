// Reading UTF-8, for the text that terminals, windows and pages type. A
// decoder that works on what has arrived so far, so a character split between
// two reads is told from a broken one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallywick {

struct Utf8Character {
  enum class Status { Complete, Incomplete, Invalid };
  Status status = Status::Invalid;
  char32_t character = 0;  // when Complete
  // Bytes taken: the whole sequence when Complete; when Invalid, the bytes
  // that cannot begin or go on with a character (at least 1); the bytes
  // that so far are a valid start when Incomplete.
  std::size_t length = 0;
};

// The character at the start of `bytes`, which must not be empty.
inline Utf8Character decodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Character::Status::Complete, lead, 1};
  std::size_t length = 0;
  char32_t character = 0;
  // C0, C1 and F5 to FF never begin a character: C0 and C1 would spell an
  // ASCII one the long way.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
  } else {
    return {Utf8Character::Status::Invalid, 0, 1};
  }
  // The second byte's range also refuses the long ways of writing a shorter
  // character (after E0 and F0), the surrogates (after ED) and everything
  // past U+10FFFF (after F4): each could otherwise type a key in disguise.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (std::size_t at = 1; at < length; ++at) {
    if (at == bytes.size()) return {Utf8Character::Status::Incomplete, 0, at};
    const auto next = static_cast<unsigned char>(bytes[at]);
    const bool fits = at == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
    if (!fits) return {Utf8Character::Status::Invalid, 0, at};
    character = (character << 6) | (next & 0x3F);
  }
  return {Utf8Character::Status::Complete, character, length};
}

// Every character of a whole text; a broken or cut sequence becomes U+FFFD,
// which stands for no key.
inline std::vector<char32_t> utf8CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    const Utf8Character next = decodeUtf8(text);
    out.push_back(next.status == Utf8Character::Status::Complete ? next.character : U'\uFFFD');
    text.remove_prefix(next.length);
  }
  return out;
}

// Appends the UTF-8 form of any Unicode character.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tallywick
