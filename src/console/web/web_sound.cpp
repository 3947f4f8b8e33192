#include "console/web/web_sound.hpp"

#include "console/web/page_bridge.hpp"

namespace tallywick {

WebSound::WebSound(TimeSource& clock) : schedule_(clock) {}

// The page makes its audio only when it is first needed (a key, a touch or
// the first note), so the rate is asked for then and not at the start.
void WebSound::enqueue(const Note& note) {
  const bool startsRun = !schedule_.busy();
  schedule_.enqueue(note);
  if (!sampleRateHz_) sampleRateHz_ = page::audioSampleRate();
  if (*sampleRateHz_ <= 0) return;
  if (!runs_) runs_ = std::make_unique<SampleRuns>(*sampleRateHz_);
  const SampleChunk chunk = renderQueuedNote(*runs_, note, startsRun);
  page::playSamples(chunk.run, static_cast<double>(chunk.firstSample), chunk.samples.data(),
                    static_cast<int>(chunk.samples.size()));
}

void WebSound::silence() {
  schedule_.silence();
  page::silenceAudio();
}

}  // namespace tallywick
