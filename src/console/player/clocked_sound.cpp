#include "console/player/clocked_sound.hpp"

#include <algorithm>

namespace tallywick {

namespace {
std::int64_t noteTicks(const Note& note) {
  return std::int64_t{note.soundingTicks} + note.silentTicks;
}

// The player ticks of a run that have begun `sinceOrigin` after its origin:
// the largest m with playerTicksToNanos(m) <= sinceOrigin, so a tick counts
// from the very nanosecond the schedule puts it at.
std::int64_t ticksBegun(Nanos sinceOrigin) {
  using clock_ticks_detail::Wide;
  constexpr Wide kNanosPerTickScaled = Wide{kPitClocksPerPlayerTick} * 1'000'000'000;  // per kPitHz ticks
  return static_cast<std::int64_t>(((Wide{sinceOrigin.count()} + 1) * kPitHz + kNanosPerTickScaled - 1) /
                                   kNanosPerTickScaled) -
         1;
}
}  // namespace

ClockedSound::Played ClockedSound::schedule(const Note& note) {
  const Nanos now = clock_.steadyNow();
  forgetFinished(now);
  if (pending_.empty() && origin_ + playerTicksToNanos(scheduledTicks_) <= now) {
    origin_ = now;
    scheduledTicks_ = 0;
  }
  Played played{note, origin_ + playerTicksToNanos(scheduledTicks_), origin_, scheduledTicks_};
  scheduledTicks_ += noteTicks(note);
  pending_.push_back(played);
  if (keepHistory_) history_.push_back(played);
  return played;
}

int ClockedSound::waitingNotes() {
  const Nanos now = clock_.steadyNow();
  forgetFinished(now);
  return static_cast<int>(
      std::count_if(pending_.begin(), pending_.end(), [now](const Played& p) { return p.startsAt > now; }));
}

bool ClockedSound::busy() {
  forgetFinished(clock_.steadyNow());
  return !pending_.empty();
}

Nanos ClockedSound::untilNextChange() {
  const Nanos now = clock_.steadyNow();
  forgetFinished(now);
  for (const Played& p : pending_) {
    if (p.startsAt > now) return p.startsAt - now;
  }
  if (!pending_.empty()) return origin_ + playerTicksToNanos(scheduledTicks_) - now;
  return Nanos::max();
}

void ClockedSound::silence() {
  pending_.clear();
  origin_ = clock_.steadyNow();
  scheduledTicks_ = 0;
}

void ClockedSound::forgetFinished(Nanos now) {
  // A note is finished when the next one has started, or, for the last one,
  // when the whole schedule has run out.
  while (!pending_.empty()) {
    const Nanos end = pending_.size() > 1 ? pending_[1].startsAt : origin_ + playerTicksToNanos(scheduledTicks_);
    if (end > now) break;
    pending_.pop_front();
  }
}

Nanos playedEndsAt(const ClockedSound::Played& played) {
  return played.runOrigin + playerTicksToNanos(played.startTick + noteTicks(played.note));
}

std::vector<Note> notesFrom(std::span<const ClockedSound::Played> scheduled, Nanos now) {
  std::vector<Note> notes;
  for (const ClockedSound::Played& p : scheduled) {
    if (playedEndsAt(p) <= now) continue;
    if (p.startsAt >= now) {
      notes.push_back(p.note);
      continue;
    }
    // Whole ticks only, so the part left ends exactly where the note does;
    // the device starts it less than a tick late.
    const auto reached = static_cast<std::uint32_t>(ticksBegun(now - p.runOrigin) - p.startTick);
    Note rest = p.note;
    const std::uint32_t fromSounding = std::min(reached, rest.soundingTicks);
    rest.soundingTicks -= fromSounding;
    rest.silentTicks -= reached - fromSounding;
    if (rest.soundingTicks + rest.silentTicks != 0) notes.push_back(rest);
  }
  return notes;
}

}  // namespace tallywick
