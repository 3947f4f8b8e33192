// The tunes through Web Audio. The schedule on the clock is the truth for
// timing, as with every sound output: the drill's waits are the schedule's,
// whether the page's audio runs, starts late (a browser holds it until the
// first key or touch) or never starts. Each note is rendered as it is queued
// and handed to the page, which plays the pieces in order.
#pragma once

#include <memory>
#include <optional>

#include "console/player/clocked_sound.hpp"
#include "console/web/sample_runs.hpp"

namespace tallywick {

class WebSound final : public SoundOutput {
 public:
  explicit WebSound(TimeSource& clock);

  void enqueue(const Note& note) override;
  int waitingNotes() override { return schedule_.waitingNotes(); }
  bool busy() override { return schedule_.busy(); }
  Nanos untilNextChange() override { return schedule_.untilNextChange(); }
  void silence() override;

 private:
  ClockedSound schedule_;
  std::optional<int> sampleRateHz_;  // asked of the page with the first note
  // Made with the first note: its step table takes a moment the title need not wait for.
  std::unique_ptr<SampleRuns> runs_;
};

}  // namespace tallywick
