#include "console/player/tone_renderer.hpp"

namespace tallywick {

namespace {

constexpr std::uint64_t kPendingMask = std::tuple_size_v<decltype(ToneRenderer::pending)> - 1;
static_assert(((kPendingMask + 1) & kPendingMask) == 0, "the pending ring is indexed by a mask");
static_assert(kPendingMask + 1 > kStepSpan, "a jump reaches kStepSpan samples that must all still be open");

// One sample in units; see the header.
constexpr std::int64_t kUnitsPerSample = kPitHz;

// A tone whose pitch is at or above half the sample rate has no harmonic
// that can be rendered at all: it is heard as silence, as it would be from a
// speaker through a filter at that rate.
bool renderable(const Note& note, std::int64_t sampleRateHz) {
  return note.divisor != 0 && std::int64_t{note.divisor} * sampleRateHz > 2 * kPitHz && note.soundingTicks != 0;
}

float& pendingAt(ToneRenderer& r, std::int64_t sampleNumber) {
  return r.pending[static_cast<std::uint64_t>(sampleNumber) & kPendingMask];
}

// A jump of `height` at unit `at` of the current sample: the ideal jump is
// already in the samples' levels, so only the smoothing's difference from it
// is added around it.
void addJump(ToneRenderer& r, std::int64_t at, float height) {
  const std::int64_t scaled = (at - r.sampleStart) * kStepPhases;
  const auto phase = static_cast<std::size_t>(scaled / kUnitsPerSample);
  const float between = static_cast<float>(scaled % kUnitsPerSample) / static_cast<float>(kUnitsPerSample);
  const float* before = &r.steps->residual[phase * kStepSpan];
  const float* after = before + kStepSpan;
  const std::int64_t first = r.sampleNumber - kStepHalfWidth + 1;
  for (int j = 0; j < kStepSpan; ++j) {
    pendingAt(r, first + j) += height * (before[j] + between * (after[j] - before[j]));
  }
}

void setLevel(ToneRenderer& r, std::int64_t at, float level) {
  if (level == r.level) return;
  addJump(r, at, level - r.level);
  r.level = level;
}

void startNextNote(ToneRenderer& r, NoteFeed& feed, std::int64_t at) {
  const std::optional<Note> next = feed.nextNote();
  if (!next) {
    r.part = ToneRenderer::Part::Idle;
    return;
  }
  r.note = *next;
  r.part = ToneRenderer::Part::Sounding;
  r.soundingEndsAt = at + ticksToUnits(r.note.soundingTicks, r.sampleRateHz);
  r.noteEndsAt = r.soundingEndsAt + ticksToUnits(r.note.silentTicks, r.sampleRateHz);
  if (!renderable(r.note, r.sampleRateHz)) {
    r.nextFlipAt = r.noteEndsAt;  // never reached while sounding
    return;
  }
  // The timer's square-wave mode: an odd divisor stays high one clock longer.
  r.highUnits = std::int64_t{(r.note.divisor + 1) / 2} * r.sampleRateHz;
  r.lowUnits = std::int64_t{r.note.divisor / 2} * r.sampleRateHz;
  setLevel(r, at, kToneAmplitude);
  r.nextFlipAt = at + r.highUnits;
}

// Everything that happens before `end`, in order of time. A flip that falls
// on the end of the sounding part does not happen: the tone stops there.
void runEventsBefore(ToneRenderer& r, NoteFeed& feed, std::int64_t end) {
  for (;;) {
    if (r.part == ToneRenderer::Part::Sounding) {
      if (r.nextFlipAt < r.soundingEndsAt && r.nextFlipAt < end) {
        const bool high = r.level > 0.0f;
        setLevel(r, r.nextFlipAt, high ? -kToneAmplitude : kToneAmplitude);
        r.nextFlipAt += high ? r.lowUnits : r.highUnits;
      } else if (r.soundingEndsAt < end) {
        setLevel(r, r.soundingEndsAt, 0.0f);
        r.part = ToneRenderer::Part::Silent;
      } else {
        return;
      }
    } else if (r.part == ToneRenderer::Part::Silent && r.noteEndsAt < end) {
      ++r.notesFinished;
      startNextNote(r, feed, r.noteEndsAt);
    } else {
      return;
    }
  }
}

class ListFeed final : public NoteFeed {
 public:
  explicit ListFeed(std::span<const Note> notes) : notes_(notes) {}
  std::optional<Note> nextNote() override {
    if (next_ == notes_.size()) return std::nullopt;
    return notes_[next_++];
  }

 private:
  std::span<const Note> notes_;
  std::size_t next_ = 0;
};

}  // namespace

ToneRenderer makeToneRenderer(const StepTable& steps, std::int64_t sampleRateHz) {
  ToneRenderer r;
  r.steps = &steps;
  r.sampleRateHz = sampleRateHz;
  return r;
}

void renderSamples(ToneRenderer& r, NoteFeed& feed, std::span<float> out) {
  for (float& sample : out) {
    // The sample's own level is the one before any jump inside it.
    pendingAt(r, r.sampleNumber) += r.level;
    if (r.part == ToneRenderer::Part::Idle) {
      // Nothing refers to the unit count while idle, so a new run starts it
      // again from 0 and it never grows without bound.
      r.sampleStart = 0;
      startNextNote(r, feed, 0);
    }
    runEventsBefore(r, feed, r.sampleStart + kUnitsPerSample);

    float& finished = pendingAt(r, r.sampleNumber - kStepHalfWidth);
    sample = finished;
    finished = 0.0f;
    ++r.sampleNumber;
    r.sampleStart += kUnitsPerSample;
  }
}

std::vector<float> renderNotes(std::span<const Note> notes, std::int64_t sampleRateHz) {
  std::int64_t totalUnits = 0;
  for (const Note& note : notes) {
    totalUnits += ticksToUnits(note.soundingTicks, sampleRateHz) + ticksToUnits(note.silentTicks, sampleRateHz);
  }
  const std::int64_t length = (totalUnits + kUnitsPerSample - 1) / kUnitsPerSample + kStepHalfWidth;

  const std::unique_ptr<const StepTable> steps = makeStepTable();
  ToneRenderer renderer = makeToneRenderer(*steps, sampleRateHz);
  ListFeed feed(notes);
  std::vector<float> samples(static_cast<std::size_t>(length + kStepHalfWidth));
  renderSamples(renderer, feed, samples);
  samples.erase(samples.begin(), samples.begin() + kStepHalfWidth);
  return samples;
}

}  // namespace tallywick
