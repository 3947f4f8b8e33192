// The note player without a device: notes keep their exact schedule on a
// clock, so every wait of the drill behaves as if the tunes were heard. Used
// when no audio device can be opened, and by the test machine.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "console/clock_ticks.hpp"
#include "console/ports.hpp"

namespace tallywick {

// Player ticks to clock time; exact to the nanosecond below. The product is
// wide, so that a run of notes of any length cannot overflow it.
inline constexpr Nanos playerTicksToNanos(std::int64_t ticks) {
  using clock_ticks_detail::Wide;
  return Nanos{static_cast<std::int64_t>(Wide{ticks} * kPitClocksPerPlayerTick * 1'000'000'000 / kPitHz)};
}

class ClockedSound final : public SoundOutput {
 public:
  struct Played {
    Note note;
    Nanos startsAt;
    // Where it starts on the run's grid of player ticks: startsAt is
    // runOrigin + playerTicksToNanos(startTick).
    Nanos runOrigin{0};
    std::int64_t startTick = 0;
  };

  explicit ClockedSound(TimeSource& clock, bool keepHistory = false) : clock_(clock), keepHistory_(keepHistory) {}

  void enqueue(const Note& note) override { schedule(note); }
  // The same, telling when the note starts.
  Played schedule(const Note& note);
  int waitingNotes() override;
  bool busy() override;
  Nanos untilNextChange() override;
  void silence() override;

  // When the last note enqueued ends, or ended.
  Nanos endsAt() const { return origin_ + playerTicksToNanos(scheduledTicks_); }

  // Every note with the moment it starts; kept only when asked for.
  const std::vector<Played>& history() const { return history_; }

 private:
  void forgetFinished(Nanos now);

  TimeSource& clock_;
  bool keepHistory_;
  // Start times are counted in player ticks from an origin, so a run of notes
  // never drifts by rounding.
  Nanos origin_{0};
  std::int64_t scheduledTicks_ = 0;  // end of the last note, in ticks from origin_
  std::deque<Played> pending_;       // the note sounding (if any) and those waiting
  std::vector<Played> history_;
};

// When a played note ends: where the next one of its run would start.
Nanos playedEndsAt(const ClockedSound::Played& played);

// What a device that starts playing at `now` must be given to be where the
// schedule is: the note sounding (or in its silent part) at `now` from the
// whole player tick it has reached, then the notes after it. Notes that have
// ended by `now` are left out.
std::vector<Note> notesFrom(std::span<const ClockedSound::Played> scheduled, Nanos now);

}  // namespace tallywick
