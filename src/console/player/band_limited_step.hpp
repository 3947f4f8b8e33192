// A table of band-limited steps. A square wave drawn as ideal jumps aliases:
// its harmonics above half the sample rate fold back as inharmonic tones. Each
// jump is instead drawn as a step whose spectrum stops below half the sample
// rate; the table holds, for every position of a jump within a sample, how
// far that smooth step differs from the ideal jump on the samples around it.
#pragma once

#include <array>
#include <memory>

namespace tallywick {

// Samples on each side of a jump that its smoothing reaches. The output is
// late by this many samples, because a jump reaches back before itself.
inline constexpr int kStepHalfWidth = 32;
inline constexpr int kStepSpan = 2 * kStepHalfWidth;
// Positions of a jump within one sample that the table resolves; positions
// between two entries are interpolated linearly.
inline constexpr int kStepPhases = 512;

struct StepTable {
  // residual[phase * kStepSpan + j]: for a jump of height 1 at
  // phase / kStepPhases of a sample after sample n, the smooth step minus the
  // ideal one at sample n - kStepHalfWidth + 1 + j. Row kStepPhases is the
  // limit of a jump just before sample n + 1.
  std::array<float, (kStepPhases + 1) * kStepSpan> residual{};
};

// Built once (about 130 KiB) before any sound is rendered.
std::unique_ptr<const StepTable> makeStepTable();

}  // namespace tallywick
