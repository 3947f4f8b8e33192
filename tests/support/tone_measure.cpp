#include "support/tone_measure.hpp"

#include <cmath>

namespace tallywick {

namespace {

// A square wave is at its peak level except for the sample or so around each
// jump; silence between notes lasts hundreds of samples.
constexpr std::size_t kLongestGapInATone = 16;
// Rising zero crossings this close to a tone's ends belong to its first and
// last jumps, not to its periods.
constexpr double kEdgeMargin = 2.0;

struct Stretch {
  std::size_t firstLoud, lastLoud;
};

std::vector<Stretch> loudStretches(std::span<const float> samples, float threshold) {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) < threshold) continue;
    if (!stretches.empty() && i - stretches.back().lastLoud <= kLongestGapInATone) {
      stretches.back().lastLoud = i;
    } else {
      stretches.push_back({i, i});
    }
  }
  return stretches;
}

// Where |x| crosses `threshold` between samples i and i + 1, by straight line.
double crossing(std::span<const float> samples, std::size_t i, float threshold) {
  const double a = std::fabs(samples[i]), b = std::fabs(samples[i + 1]);
  return static_cast<double>(i) + (threshold - a) / (b - a);
}

void measurePitch(std::span<const float> samples, std::int64_t sampleRateHz, MeasuredTone& tone) {
  double first = -1, last = -1;
  int crossings = 0;
  const auto from = static_cast<std::size_t>(std::ceil(tone.startSample + kEdgeMargin));
  const auto to = static_cast<std::size_t>(std::floor(tone.endSample - kEdgeMargin));
  for (std::size_t k = std::max<std::size_t>(from, 1); k <= to && k < samples.size(); ++k) {
    if (samples[k - 1] < 0.0f && samples[k] >= 0.0f) {
      const double at = static_cast<double>(k - 1) + samples[k - 1] / (samples[k - 1] - samples[k]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  tone.periods = std::max(crossings - 1, 0);
  if (tone.periods > 0) tone.frequencyHz = tone.periods * static_cast<double>(sampleRateHz) / (last - first);
}

}  // namespace

std::vector<MeasuredTone> measureTones(std::span<const float> samples, std::int64_t sampleRateHz, float amplitude) {
  const float half = amplitude / 2.0f;
  std::vector<MeasuredTone> tones;
  for (const Stretch& s : loudStretches(samples, half)) {
    if (s.firstLoud == 0 || s.lastLoud + 1 >= samples.size()) continue;  // cut off by the recording's ends
    MeasuredTone tone;
    tone.startSample = crossing(samples, s.firstLoud - 1, half);
    tone.endSample = crossing(samples, s.lastLoud, half);
    measurePitch(samples, sampleRateHz, tone);
    tones.push_back(tone);
  }
  return tones;
}

}  // namespace tallywick
