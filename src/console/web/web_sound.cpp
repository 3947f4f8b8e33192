/*
 * Queues each note twice, on the clocked schedule that answers all timing questions and, where the
 * page has audio, as samples rendered at once.
 */
#include "console/web/web_sound.hpp"

#include "console/web/page_bridge.hpp"

namespace tallywick {

WebSound::WebSound(TimeSource& clock) : schedule_(clock), sampleRateHz_(page::audioSampleRate()) {}

void WebSound::enqueue(const Note& note) {
  // Asked before the note is queued, because the note itself would make the schedule busy.
  const bool startsRun = !schedule_.busy();
  schedule_.enqueue(note);
  if (sampleRateHz_ <= 0) return;
  if (!runs_) runs_ = std::make_unique<SampleRuns>(sampleRateHz_);
  const SampleChunk chunk = renderQueuedNote(*runs_, note, startsRun);
  page::playSamples(chunk.run, static_cast<double>(chunk.firstSample), chunk.samples.data(),
                    static_cast<int>(chunk.samples.size()));
}

void WebSound::silence() {
  schedule_.silence();
  page::silenceAudio();
}

}  // namespace tallywick
