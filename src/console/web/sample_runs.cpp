#include "console/web/sample_runs.hpp"

#include <algorithm>

namespace tallywick {

namespace {

// Samples the renderer hands out after the one a jump falls in before that
// jump's smoothing is all out: its output is late by kStepHalfWidth samples,
// and the smoothing reaches as far again.
constexpr std::int64_t kSamplesAfterJump = kStepSpan + 1;

}  // namespace

SampleRuns::SampleRuns(std::int64_t rateHz) : sampleRateHz(rateHz), steps(makeStepTable()) {
  renderer = makeToneRenderer(*steps, sampleRateHz);
}

std::optional<Note> SampleRuns::nextNote() {
  if (toStart.empty()) return std::nullopt;
  const Note note = toStart.front();
  toStart.pop_front();
  return note;
}

SampleChunk renderQueuedNote(SampleRuns& runs, const Note& note, bool startsRun) {
  if (startsRun || runs.run == 0) {
    runs.renderer = makeToneRenderer(*runs.steps, runs.sampleRateHz);
    runs.toStart.clear();
    ++runs.run;
    runs.samplesRendered = 0;
    runs.runUnits = 0;
  }
  runs.toStart.push_back(note);
  const std::int64_t soundingEnd = runs.runUnits + ticksToUnits(note.soundingTicks, runs.sampleRateHz);
  runs.runUnits = soundingEnd + ticksToUnits(note.silentTicks, runs.sampleRateHz);

  // A sample is rendered with everything that happens before its end, so the
  // last one rendered must end no later than the note: the renderer must not
  // find the queue empty while the run may still go on.
  const std::int64_t lastWhole = runs.runUnits / kPitHz;
  const std::int64_t wanted = std::min(soundingEnd / kPitHz + kSamplesAfterJump, lastWhole);
  const std::int64_t count = std::max<std::int64_t>(wanted - runs.samplesRendered, 0);

  SampleChunk chunk{runs.run, runs.samplesRendered, std::vector<float>(static_cast<std::size_t>(count))};
  renderSamples(runs.renderer, runs, chunk.samples);
  runs.samplesRendered += count;
  return chunk;
}

}  // namespace tallywick
