#include "console/player/band_limited_step.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace tallywick {

namespace {

// Cut-off of the smoothing filter, in cycles a sample. Its pass band ends
// near 0.40 and its stop band starts at 0.5, so nothing above half the sample
// rate survives to fold back (at 48 kHz: flat to about 19 kHz).
constexpr double kCutoff = 0.45;
// Kaiser window shape: about 100 dB of stop-band attenuation at this width.
constexpr double kKaiserBeta = 10.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The filter's impulse response at x samples from its centre: a windowed sinc.
double smoothingImpulse(double x) {
  const double r = x / kStepHalfWidth;
  if (r <= -1.0 || r >= 1.0) return 0.0;
  const double window = besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
  const double arg = 2.0 * kCutoff * x;
  const double sinc = arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
  return 2.0 * kCutoff * sinc * window;
}

}  // namespace

std::unique_ptr<const StepTable> makeStepTable() {
  // The smooth step is the running integral of the impulse response, taken
  // on a grid of 1/kStepPhases of a sample across the whole span and scaled
  // so that it ends at exactly 1.
  constexpr int kGridPoints = kStepSpan * kStepPhases + 1;
  std::vector<double> step(kGridPoints);
  double previous = smoothingImpulse(-kStepHalfWidth);
  double sum = 0.0;
  for (int i = 1; i < kGridPoints; ++i) {
    const double current = smoothingImpulse(static_cast<double>(i) / kStepPhases - kStepHalfWidth);
    sum += (previous + current) / 2.0;
    step[static_cast<std::size_t>(i)] = sum;
    previous = current;
  }
  for (double& value : step)
    value /= sum;

  auto table = std::make_unique<StepTable>();
  for (int phase = 0; phase <= kStepPhases; ++phase) {
    for (int j = 0; j < kStepSpan; ++j) {
      // Sample offset from the jump, in grid points: (j - W + 1) - phase/P.
      const int grid = (j + 1) * kStepPhases - phase;
      const int offset = grid - kStepHalfWidth * kStepPhases;
      // A sample exactly at the jump still shows the old level, except in the
      // limit row, which stands for a jump just before its sample.
      const bool jumped = offset > 0 || (offset == 0 && phase == kStepPhases);
      table->residual[static_cast<std::size_t>(phase * kStepSpan + j)] =
          static_cast<float>(step[static_cast<std::size_t>(grid)] - (jumped ? 1.0 : 0.0));
    }
  }
  return table;
}

}  // namespace tallywick
