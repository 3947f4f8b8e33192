// The page's tunes as samples. Web Audio plays what it is handed at its own
// pace, so each note is rendered as soon as it is queued and handed over in
// one piece; notes that follow one another in the schedule form one run,
// rendered back to back by one renderer so the run sounds as it would from a
// device that pulls samples. A piece stops early in the note's silent part,
// once the smoothing of its last jump is out, so that a note queued later can
// still follow at the exact sample where this one ends.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "console/player/band_limited_step.hpp"
#include "console/player/tone_renderer.hpp"
#include "console/ports.hpp"

namespace tallywick {

struct SampleChunk {
  std::uint32_t run = 0;         // runs are numbered from 1
  std::int64_t firstSample = 0;  // where the samples go in their run
  std::vector<float> samples;
};

struct SampleRuns final : NoteFeed {
  explicit SampleRuns(std::int64_t sampleRateHz);

  std::int64_t sampleRateHz;
  std::unique_ptr<const StepTable> steps;
  ToneRenderer renderer;
  std::deque<Note> toStart;  // queued, not yet taken by the renderer
  std::uint32_t run = 0;
  std::int64_t samplesRendered = 0;  // in this run
  std::int64_t runUnits = 0;         // end of the last note, in the renderer's units

  std::optional<Note> nextNote() override;
};

// Renders `note` after those before it. `startsRun` says the schedule was
// quiet when it came: it begins a new run, from silence.
SampleChunk renderQueuedNote(SampleRuns& runs, const Note& note, bool startsRun);

}  // namespace tallywick
