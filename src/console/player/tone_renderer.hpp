// The square wave of the PC speaker, rendered as samples. Pure code: it pulls
// notes from whatever feeds it (the device's queue, or a list in a test) and
// knows nothing of threads or devices, so the audio callback and the offline
// measurements run the very same code.
//
// Time is counted in units of 1/(kPitHz x rate) s: one sample is kPitHz
// units, one PIT clock `rate` units and one player tick 2048 x rate units.
// Every pitch period and every note boundary is then a whole number of units,
// so pitch and lengths come out exact, with no drift over a run of notes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/player/band_limited_step.hpp"
#include "console/ports.hpp"

namespace tallywick {

// Player ticks in the renderer's units at `sampleRateHz`.
constexpr std::int64_t ticksToUnits(std::uint32_t ticks, std::int64_t sampleRateHz) {
  return std::int64_t{ticks} * kPitClocksPerPlayerTick * sampleRateHz;
}

// Peak level of the square wave; the smoothing overshoots it by about 9 %.
inline constexpr float kToneAmplitude = 0.25f;

struct ToneRenderer {
  enum class Part : std::uint8_t { Idle, Sounding, Silent };

  const StepTable* steps = nullptr;
  std::int64_t sampleRateHz = 0;

  // The start of the next sample to compute, in units; a run of notes counts
  // from its first note.
  std::int64_t sampleStart = 0;
  Part part = Part::Idle;
  float level = 0.0f;
  Note note;
  std::int64_t soundingEndsAt = 0;
  std::int64_t noteEndsAt = 0;
  std::int64_t nextFlipAt = 0;
  std::int64_t highUnits = 0, lowUnits = 0;  // the two halves of one period

  // Samples still open to the smoothing of jumps, by sample number modulo the
  // size; each is handed out kStepHalfWidth samples after it was begun.
  std::array<float, 128> pending{};
  std::int64_t sampleNumber = 0;

  std::uint64_t notesFinished = 0;
};

ToneRenderer makeToneRenderer(const StepTable& steps, std::int64_t sampleRateHz);

// Where the next note comes from: returns no note when none is waiting.
class NoteFeed {
 public:
  virtual std::optional<Note> nextNote() = 0;

 protected:
  ~NoteFeed() = default;
};

// Fills `out` with the next samples. A note waiting when the renderer is idle
// starts at the next sample boundary; a note that follows another starts at
// the exact unit where the previous one ended. The samples come out
// kStepHalfWidth samples after the moment they stand for.
void renderSamples(ToneRenderer& renderer, NoteFeed& feed, std::span<float> out);

// Renders `notes` back to back from time 0 until the last one has ended and
// its smoothing has died away. Sample i stands for time i / rate: the
// renderer's delay is taken out.
std::vector<float> renderNotes(std::span<const Note> notes, std::int64_t sampleRateHz);

}  // namespace tallywick
