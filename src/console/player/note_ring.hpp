// The hand-over of notes from the program's thread to the audio callback: a
// fixed ring with one writer and one reader, so neither side ever blocks,
// locks or allocates.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>

#include "console/ports.hpp"

namespace tallywick {

struct NoteRing {
  // Room for four times what the player lets wait behind the one sounding,
  // rounded up to a power of two, so the device can lag the schedule by a
  // whole queue and still get every note.
  static constexpr std::uint32_t kCapacity = std::bit_ceil(4u * (kNoteQueueCapacity + 1));
  static_assert((kCapacity & (kCapacity - 1)) == 0, "indices wrap by a mask");

  std::array<Note, kCapacity> slots{};
  std::atomic<std::uint32_t> written{0};  // advanced by the writer only
  std::atomic<std::uint32_t> read{0};     // advanced by the reader only
};

// Writer side. False, and nothing written, when the ring is full.
inline bool pushNote(NoteRing& ring, const Note& note) {
  const std::uint32_t w = ring.written.load(std::memory_order_relaxed);
  if (w - ring.read.load(std::memory_order_acquire) == NoteRing::kCapacity) return false;
  ring.slots[w & (NoteRing::kCapacity - 1)] = note;
  ring.written.store(w + 1, std::memory_order_release);
  return true;
}

// Reader side.
inline std::optional<Note> popNote(NoteRing& ring) {
  const std::uint32_t r = ring.read.load(std::memory_order_relaxed);
  if (r == ring.written.load(std::memory_order_acquire)) return std::nullopt;
  const Note note = ring.slots[r & (NoteRing::kCapacity - 1)];
  ring.read.store(r + 1, std::memory_order_release);
  return note;
}

// Back to empty, for a new reader: only while neither side runs.
inline void emptyRing(NoteRing& ring) {
  ring.written.store(0, std::memory_order_relaxed);
  ring.read.store(0, std::memory_order_relaxed);
}

}  // namespace tallywick
