// Whatever bytes a terminal sends, in whatever pieces and at whatever pace,
// the decoder hands out only valid PC key texts, keeps no more than one
// sequence's worth of bytes waiting, and has nothing left once the Esc wait
// has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.hpp"

namespace {

using tallywick::KeyEvent;
using tallywick::KeyEventKind;
using tallywick::KeySequence;

// Sequences of the kind a terminal description adds, overlapping the generic
// forms on purpose.
std::vector<KeySequence> terminalSequences() {
  const KeyEvent f1{KeyEventKind::F1Press, {}};
  return {
      {"\x1bOP", f1},
      {"\x1b[11~", f1},
      {"\x1b[[A", f1},
      {"\x1bO2P", f1},
      {"\x1b[1;2P", f1},
      {"\x1b[25~", f1},
      {"\x1b[A", {KeyEventKind::Key, tallywick::extendedKeyText(tallywick::pc_key::kUp)}},
      {"\x1b[3~", {KeyEventKind::Key, tallywick::extendedKeyText(tallywick::pc_key::kDelete)}},
      {"\x1bOM", {KeyEventKind::Key, "\r"}},
      {"\x7f", {KeyEventKind::Key, "\b"}},
  };
}

void check(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    if (event.kind == KeyEventKind::Key) {
      if (!tallywick::isPcKeyText(event.text)) std::abort();
    } else if (!event.text.empty()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tallywick::KeyDecoder decoder;
  if ((data[0] & 1) != 0) decoder.knownSequences = terminalSequences();
  std::vector<KeyEvent> events;
  tallywick::Nanos now{0};
  // After the first byte, the input is pieces: a byte that gives the piece's
  // length (low four bits, plus one) and the pause before it (high four bits,
  // in steps of 5 ms, so some pauses outlast the Esc wait), then the bytes.
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t header = data[at++];
    const std::size_t length = std::min<std::size_t>((header & 0x0F) + 1u, size - at);
    now += std::chrono::milliseconds(5 * (header >> 4));
    events.clear();
    tallywick::expireKeyBytes(decoder, now, events);
    check(events);
    events.clear();
    tallywick::feedKeyBytes(decoder, std::string_view(reinterpret_cast<const char*>(data + at), length), now, events);
    check(events);
    if (decoder.pending.size() > tallywick::kMostPendingKeyBytes) std::abort();
    const std::optional<tallywick::Nanos> deadline = tallywick::keyDeadline(decoder);
    if (deadline.has_value() == decoder.pending.empty()) std::abort();
    at += length;
  }
  events.clear();
  tallywick::expireKeyBytes(decoder, now + tallywick::kEscapeWait, events);
  check(events);
  if (!decoder.pending.empty() || tallywick::keyDeadline(decoder).has_value()) std::abort();
  return 0;
}
