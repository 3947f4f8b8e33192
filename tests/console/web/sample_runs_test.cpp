// The tunes as the page hands them to Web Audio: the pieces of a run of notes,
// laid end to end, are the very samples a device pulling the whole run would
// get, and a note after a quiet moment starts a run of its own.
#include "console/web/sample_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/tunes.hpp"

namespace tallywick {
namespace {

using testing::kFallingTune;
using testing::kRisingTune;
using testing::readNotes;

// A note's silent part in samples at `rate`: player ticks of 2048 PIT clocks.
double silentSamples(const Note& note, std::int64_t rate) {
  return static_cast<double>(note.silentTicks) * kPitClocksPerPlayerTick * static_cast<double>(rate) /
         static_cast<double>(kPitHz);
}

// Both tunes, and notes whose silent part is too short for a jump's
// smoothing to be out within it: their pieces stop at the note's end.
std::vector<Note> bothTunesAndShortSilences() {
  std::vector<Note> notes = readNotes(kRisingTune);
  const std::vector<Note> falling = readNotes(kFallingTune);
  notes.insert(notes.end(), falling.begin(), falling.end());
  notes.push_back(Note{1506, 50, 0});
  notes.push_back(Note{1355, 50, 1});
  notes.push_back(Note{1694, 136, 19});
  return notes;
}

// The pieces of `notes` queued one after another, as one run.
std::vector<SampleChunk> piecesOf(SampleRuns& runs, const std::vector<Note>& notes) {
  std::vector<SampleChunk> pieces;
  for (std::size_t i = 0; i < notes.size(); ++i)
    pieces.push_back(renderQueuedNote(runs, notes[i], i == 0));
  return pieces;
}

// The pieces laid where their run puts them, which must be end to end.
std::vector<float> laidOut(const std::vector<SampleChunk>& pieces) {
  std::vector<float> out;
  for (const SampleChunk& piece : pieces) {
    EXPECT_EQ(piece.run, 1u);
    EXPECT_EQ(piece.firstSample, static_cast<std::int64_t>(out.size()));
    out.insert(out.end(), piece.samples.begin(), piece.samples.end());
  }
  return out;
}

class SampleRunPieces : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(SampleRunPieces, AreWhole) {
  const std::int64_t rate = GetParam();
  const std::vector<Note> notes = bothTunesAndShortSilences();
  SampleRuns runs(rate);
  const std::vector<SampleChunk> chunks = piecesOf(runs, notes);
  const std::vector<float> pieces = laidOut(chunks);
  // The whole run rendered at once, with the renderer's delay taken out.
  const std::vector<float> whole = renderNotes(notes, rate);
  ASSERT_GT(pieces.size(), static_cast<std::size_t>(kStepHalfWidth));
  const std::size_t compared = pieces.size() - kStepHalfWidth;
  ASSERT_LE(compared, whole.size());
  for (std::size_t i = 0; i < compared; ++i) {
    ASSERT_EQ(pieces[i + kStepHalfWidth], whole[i]) << "sample " << i << " of " << compared;
  }
  // A piece ends in its note's silent part, once the smoothing of the last
  // jump is out: the next begins with the rest of that silence, exactly 0,
  // which the page may drop when the piece comes late.
  const double silent = silentSamples(notes[0], rate);
  for (std::size_t i = 1; i < notes.size() - 3; ++i) {
    const std::vector<float>& s = chunks[i].samples;
    const auto zeros = std::find_if(s.begin(), s.end(), [](float x) { return x != 0.0f; }) - s.begin();
    EXPECT_GE(static_cast<double>(zeros), silent - kStepSpan - 2) << "piece " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleRunPieces, ::testing::Values(44100, 48000, 96000));

TEST(SampleRuns, QuietScheduleStartsNewRun) {
  const std::vector<Note> rising = readNotes(kRisingTune);
  SampleRuns runs(48000);
  piecesOf(runs, rising);
  const SampleChunk again = renderQueuedNote(runs, rising[0], true);
  EXPECT_EQ(again.run, 2u);
  EXPECT_EQ(again.firstSample, 0);
  SampleRuns fresh(48000);
  EXPECT_EQ(again.samples, renderQueuedNote(fresh, rising[0], true).samples);
}

}  // namespace
}  // namespace tallywick
