#include "console/sound/alsa_audio_device.hpp"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace tallywick {

namespace {

// Asked for, not insisted on: where the device keeps another rate, the
// renderer works at that one.
constexpr unsigned kPreferredRateHz = 48000;
// The device's buffer, in periods of about a quarter each (about 10 ms, one
// write each): short enough that a tune starts when the answer is judged,
// long enough that a busy machine does not starve the device.
constexpr unsigned kLatencyMicroseconds = 40000;

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Writes whatever the source renders, one period at a time; ALSA's write
// blocks until there is room, so the thread sleeps between periods. A device
// that never makes a write wait (ALSA's null and file plugins, which record
// the tunes) is held to real time instead: it would otherwise take samples
// as fast as the processor renders them, and the recording would grow by
// hundreds of megabytes a second.
class AlsaAudioDevice final : public AudioDevice {
 public:
  AlsaAudioDevice(snd_pcm_t* pcm, SampleSource& source, std::int64_t rateHz, snd_pcm_uframes_t periodFrames,
                  snd_pcm_uframes_t bufferFrames)
      : pcm_(pcm), source_(source), rateHz_(rateHz), period_(periodFrames), buffer_(bufferFrames) {}
  ~AlsaAudioDevice() override {
    stopping_.store(true);
    if (writer_.joinable()) writer_.join();
    // What is written still plays: the end of the last note is heard.
    if (started_) snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
  }
  AlsaAudioDevice(const AlsaAudioDevice&) = delete;
  AlsaAudioDevice& operator=(const AlsaAudioDevice&) = delete;

  std::int64_t sampleRateHz() const override { return rateHz_; }
  void start() override {
    started_ = true;
    writer_ = std::thread([this] { writeUntilStopped(); });
  }

 private:
  // How far ahead of real time the writes may run: the device's buffer.
  std::chrono::nanoseconds framesToTime(std::int64_t frames) const {
    return std::chrono::nanoseconds(frames * 1'000'000'000 / rateHz_);
  }

  void writeUntilStopped() {
    std::vector<float> samples(period_);
    const auto began = std::chrono::steady_clock::now();
    std::int64_t framesWritten = 0;
    while (!stopping_.load()) {
      const auto due = began + framesToTime(framesWritten) - framesToTime(static_cast<std::int64_t>(buffer_));
      if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
      source_.fill(samples);
      const float* next = samples.data();
      snd_pcm_uframes_t left = period_;
      while (left > 0 && !stopping_.load()) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, next, left);
        // A late write (an underrun) or a suspended device: start again
        // where it stands.
        if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
        if (written < 0) return;  // the device is gone: the drill goes on without it
        next += written;
        left -= static_cast<snd_pcm_uframes_t>(written);
        framesWritten += written;
      }
    }
  }

  snd_pcm_t* pcm_;
  SampleSource& source_;
  std::int64_t rateHz_;
  snd_pcm_uframes_t period_;
  snd_pcm_uframes_t buffer_;
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  std::thread writer_;
};

struct Granted {
  unsigned rateHz = 0;
  snd_pcm_uframes_t periodFrames = 0;
  snd_pcm_uframes_t bufferFrames = 0;
};

// Floats, one channel, and the device's own rate nearest the one preferred:
// ALSA's rate conversion is not band-limited, so the renderer works at the
// rate the device runs at instead. A start once a buffer is full, so the
// first write does not run dry at once.
std::optional<Granted> setUp(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* hardware = nullptr;
  snd_pcm_sw_params_t* software = nullptr;
  Granted granted;
  unsigned rate = kPreferredRateHz;
  unsigned bufferTime = kLatencyMicroseconds;
  unsigned periodTime = kLatencyMicroseconds / 4;
  bool ready = snd_pcm_hw_params_malloc(&hardware) == 0 && snd_pcm_hw_params_any(pcm, hardware) >= 0 &&
               snd_pcm_hw_params_set_access(pcm, hardware, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
               snd_pcm_hw_params_set_format(pcm, hardware, SND_PCM_FORMAT_FLOAT) == 0 &&
               snd_pcm_hw_params_set_channels(pcm, hardware, 1) == 0 &&
               snd_pcm_hw_params_set_rate_resample(pcm, hardware, 0) == 0 &&
               snd_pcm_hw_params_set_rate_near(pcm, hardware, &rate, nullptr) == 0 &&
               snd_pcm_hw_params_set_buffer_time_near(pcm, hardware, &bufferTime, nullptr) == 0 &&
               snd_pcm_hw_params_set_period_time_near(pcm, hardware, &periodTime, nullptr) == 0 &&
               snd_pcm_hw_params(pcm, hardware) == 0 &&
               snd_pcm_hw_params_get_rate(hardware, &granted.rateHz, nullptr) == 0 &&
               snd_pcm_hw_params_get_period_size(hardware, &granted.periodFrames, nullptr) == 0 &&
               snd_pcm_hw_params_get_buffer_size(hardware, &granted.bufferFrames) == 0 && granted.rateHz > 0 &&
               granted.periodFrames > 0 && granted.bufferFrames >= granted.periodFrames;
  ready = ready && snd_pcm_sw_params_malloc(&software) == 0 && snd_pcm_sw_params_current(pcm, software) == 0 &&
          snd_pcm_sw_params_set_start_threshold(
              pcm, software, granted.bufferFrames - granted.bufferFrames % granted.periodFrames) == 0 &&
          snd_pcm_sw_params_set_avail_min(pcm, software, granted.periodFrames) == 0 &&
          snd_pcm_sw_params(pcm, software) == 0;
  if (hardware != nullptr) snd_pcm_hw_params_free(hardware);
  if (software != nullptr) snd_pcm_sw_params_free(software);
  return ready ? std::optional<Granted>(granted) : std::nullopt;
}

}  // namespace

std::unique_ptr<AudioDevice> openAlsaAudioDevice(SampleSource& source) {
  snd_lib_error_set_handler(&dropAlsaMessage);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  const std::optional<Granted> granted = setUp(pcm);
  if (!granted) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaAudioDevice>(pcm, source, granted->rateHz, granted->periodFrames, granted->bufferFrames);
}

}  // namespace tallywick
