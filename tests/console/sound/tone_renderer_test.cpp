// The square-wave renderer, measured from its samples: pitch and lengths of
// both tunes at several rates, no aliasing, exact silence, and the same
// samples however the output is cut into buffers.
#include "console/player/tone_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <numeric>

#include "support/recorded_sound.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

// What a list of notes should sound like: each tone's start and end, in
// samples from the start of the list, and its pitch.
struct ExpectedTone {
  double start, end, frequencyHz;
};

std::vector<ExpectedTone> expectedTones(const std::vector<Note>& notes, std::int64_t rate) {
  std::vector<ExpectedTone> tones;
  double at = 0;
  for (const Note& n : notes) {
    const double end = at + ticksToSamples(n.soundingTicks, rate);
    // A tone at or above half the rate cannot be rendered at all.
    if (n.divisor != 0 && n.divisor * rate > 2 * 1193180) tones.push_back({at, end, 1193180.0 / n.divisor});
    at = end + ticksToSamples(n.silentTicks, rate);
  }
  return tones;
}

void expectTonesMatch(const std::vector<MeasuredTone>& measured, const std::vector<ExpectedTone>& expected,
                      double startOffset) {
  ASSERT_EQ(measured.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i));
    const MeasuredTone& m = measured[i];
    const ExpectedTone& e = expected[i];
    EXPECT_NEAR(m.startSample - startOffset, e.start, 0.5);
    EXPECT_NEAR(m.endSample - m.startSample, e.end - e.start, 1.0);
    if (i + 1 < expected.size()) {
      // The silence after it, up to the next tone.
      EXPECT_NEAR(measured[i + 1].startSample - m.endSample, expected[i + 1].start - e.end, 1.0);
    }
    // The budget is 0.1 %; whole-sample periods would miss it by far more
    // than this.
    EXPECT_NEAR(m.frequencyHz / e.frequencyHz - 1.0, 0.0, 1e-4);
  }
}

TEST(ToneRenderer, TunesExactAtEveryRate) {
  // A short rest first, so the first tone's start is inside the recording,
  // and a note after them, so the last one's silence ends somewhere.
  std::vector<Note> notes = bothTunes();
  notes.insert(notes.begin(), Note{0, 3, 0});
  notes.push_back(notes[1]);
  for (const std::int64_t rate : {22050, 44100, 48000, 96000}) {
    SCOPED_TRACE("rate " + std::to_string(rate));
    const std::vector<float> samples = renderNotes(notes, rate);
    expectTonesMatch(measureTones(samples, rate, kToneAmplitude), expectedTones(notes, rate), 0.0);
  }
}

TEST(ToneRenderer, SilentNotesKeepTheirTime) {
  const std::int64_t rate = 48000;
  // A rest of 10 ticks puts the first tone at 823.9 samples, not on a sample.
  const std::vector<Note> notes = {{0, 10, 0}, {1355, 40, 5}, {20, 30, 3}, {3190, 40, 0}, {0, 0, 7}};
  const std::vector<float> samples = renderNotes(notes, rate);
  expectTonesMatch(measureTones(samples, rate, kToneAmplitude), expectedTones(notes, rate), 0.0);

  // Before the first tone's smoothing reaches back, and after the last one's
  // has died away, the output is silent.
  const auto firstTone = static_cast<std::size_t>(ticksToSamples(10, rate)) - kStepHalfWidth;
  for (std::size_t i = 0; i < firstTone; ++i)
    ASSERT_EQ(samples[i], 0.0f) << i;
  const auto lastToneEnd = static_cast<std::size_t>(ticksToSamples(10 + 45 + 33 + 40, rate)) + kStepHalfWidth + 1;
  for (std::size_t i = lastToneEnd; i < samples.size(); ++i)
    ASSERT_LT(std::fabs(samples[i]), 1e-5f) << i;
}

TEST(ToneRenderer, StaysWithinItsOvershoot) {
  const std::vector<float> samples = renderNotes(bothTunes(), 44100);
  float peak = 0;
  for (const float s : samples)
    peak = std::max(peak, std::fabs(s));
  // The smoothing rings past each jump by about 9 % of its height, as any
  // band limit must: 18 % of the amplitude for a jump from low to high.
  EXPECT_GT(peak, kToneAmplitude * 1.15f);
  EXPECT_LT(peak, kToneAmplitude * 1.2f);
}

// A feed that hands out a list, for rendering in pieces.
class ListFeed final : public NoteFeed {
 public:
  explicit ListFeed(std::vector<Note> notes) : notes_(std::move(notes)) {}
  std::optional<Note> nextNote() override {
    if (next_ == notes_.size()) return std::nullopt;
    return notes_[next_++];
  }

 private:
  std::vector<Note> notes_;
  std::size_t next_ = 0;
};

TEST(ToneRenderer, BufferSizesChangeNothing) {
  const std::int64_t rate = 48000;
  const std::vector<Note> notes = bothTunes();
  const std::unique_ptr<const StepTable> steps = makeStepTable();
  const std::size_t length = 200'000;

  const auto render = [&](std::size_t piece) {
    ToneRenderer renderer = makeToneRenderer(*steps, rate);
    ListFeed feed(notes);
    std::vector<float> out(length);
    for (std::size_t at = 0; at < length; at += piece) {
      renderSamples(renderer, feed, std::span<float>(out).subspan(at, std::min(piece, length - at)));
    }
    EXPECT_EQ(renderer.notesFinished, notes.size());
    return out;
  };
  const std::vector<float> whole = render(length);
  for (const std::size_t piece : {1u, 7u, 64u, 512u, 4093u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(render(piece), whole);
  }
}

TEST(ToneRenderer, IdleNoteStartsNextSample) {
  const std::int64_t rate = 48000;
  const std::unique_ptr<const StepTable> steps = makeStepTable();
  ToneRenderer renderer = makeToneRenderer(*steps, rate);
  ListFeed empty({});
  std::vector<float> silence(1000);
  renderSamples(renderer, empty, silence);
  for (const float s : silence)
    ASSERT_EQ(s, 0.0f);

  ListFeed feed({{1355, 40, 5}});
  std::vector<float> out(4000);
  renderSamples(renderer, feed, out);
  const std::vector<MeasuredTone> tones = measureTones(out, rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), 1u);
  // The renderer's output is late by kStepHalfWidth samples.
  EXPECT_NEAR(tones[0].startSample, kStepHalfWidth, 0.5);
  EXPECT_NEAR(tones[0].endSample - tones[0].startSample, ticksToSamples(40, rate), 1.0);
  EXPECT_EQ(renderer.notesFinished, 1u);
}

// ---------------------------------------------------------------- aliasing

std::vector<std::complex<double>> fourier(std::vector<std::complex<double>> x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
      }
    }
  }
  return x;
}

// Of the energy below `bandTopHz`, the share that is not near a harmonic of
// `fundamentalHz`, in decibels. A Blackman-Harris window keeps each
// harmonic's leakage within a few bins and 92 dB down.
double inharmonicShareDb(std::span<const float> samples, std::int64_t rate, double fundamentalHz, double bandTopHz) {
  const std::size_t n = samples.size();
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double p = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double window = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
    x[i] = samples[i] * window;
  }
  const std::vector<std::complex<double>> spectrum = fourier(x);
  const double binHz = static_cast<double>(rate) / static_cast<double>(n);
  double harmonic = 0, other = 0;
  for (std::size_t k = 1; k * binHz < bandTopHz; ++k) {
    const double hz = static_cast<double>(k) * binHz;
    const double nearest = std::round(hz / fundamentalHz) * fundamentalHz;
    (std::fabs(hz - nearest) <= 6 * binHz ? harmonic : other) += std::norm(spectrum[k]);
  }
  return 10.0 * std::log10(other / (harmonic + other));
}

TEST(ToneRenderer, HighTonesDoNotAlias) {
  const std::int64_t rate = 48000;
  const std::size_t window = 8192;
  // 5965.9 Hz: its 5th and 7th harmonics lie above 24 kHz and would fold back
  // to 18170 Hz and 6239 Hz, between its true harmonics.
  const std::uint32_t divisor = 200;
  const double hz = 1193180.0 / divisor;
  const std::vector<float> rendered = renderNotes(std::vector<Note>{{divisor, 120, 0}}, rate);
  const std::span<const float> steady = std::span<const float>(rendered).subspan(100, window);

  // The same tone drawn with ideal jumps, to show what the measure sees.
  std::vector<float> naive(window);
  for (std::size_t i = 0; i < window; ++i) {
    const std::int64_t pit = static_cast<std::int64_t>(i + 100) * 1193180 / rate;  // PIT clocks, rounded down
    naive[i] = (pit % divisor) < divisor / 2 ? kToneAmplitude : -kToneAmplitude;
  }

  const double band = 0.4 * rate;  // the renderer's flat pass band
  const double naiveDb = inharmonicShareDb(naive, rate, hz, band);
  const double renderedDb = inharmonicShareDb(steady, rate, hz, band);
  std::printf("[ figure   ] inharmonic energy of a %.1f Hz tone at %lld Hz: %.1f dB (ideal jumps: %.1f dB)\n", hz,
              static_cast<long long>(rate), renderedDb, naiveDb);
  EXPECT_GT(naiveDb, -30.0);
  EXPECT_LT(renderedDb, -80.0);
}

}  // namespace
}  // namespace tallywick::testing
