// Measures what a rendering of notes sounds like, from the samples alone: where
// each tone starts and stops, and its pitch. Used by the tests and the
// benchmark to check the renderer and the device against the note lengths and
// pitches asked for; never by the program itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tallywick {

struct MeasuredTone {
  double startSample = 0;  // where the first jump crosses half the amplitude
  double endSample = 0;    // where the last one does
  double frequencyHz = 0;  // from the rising zero crossings in between; 0 if too few
  int periods = 0;
};

// Finds each stretch of tone in `samples` (a square wave of peak `amplitude`
// separated from the next by silence) in order.
std::vector<MeasuredTone> measureTones(std::span<const float> samples, std::int64_t sampleRateHz, float amplitude);

}  // namespace tallywick
