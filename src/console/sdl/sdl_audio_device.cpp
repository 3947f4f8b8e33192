#include "console/sdl/sdl_audio_device.hpp"

#include <SDL.h>

#include <mutex>
#include <span>

#include "console/sdl/quiet_audio_libraries.hpp"
#include "console/sdl/sdl_init_lock.hpp"

namespace tallywick {

namespace {

// Asked for, not insisted on: the renderer works at whatever rate the device
// prefers, so SDL need not resample.
constexpr int kPreferredRateHz = 48000;
// About 11 ms at 48 kHz: short enough that a tune starts when the answer is
// judged, long enough that a busy machine does not starve the device.
constexpr Uint16 kBufferSamples = 512;

// Runs on SDL's audio thread.
void fillFromSource(void* userdata, Uint8* stream, int length) {
  static_cast<SampleSource*>(userdata)->fill(
      std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float)));
}

void quitSdlAudio() {
  const std::lock_guard<std::mutex> lock(sdlInitLock());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL keeps its error text in storage of its own for each thread, freed for
// its own threads only: the sound's thread frees it whenever it is done with
// SDL for now.
class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice(SDL_AudioDeviceID device, std::int64_t rateHz) : device_(device), rateHz_(rateHz) {}
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(device_);
    quitSdlAudio();
    SDL_TLSCleanup();
  }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  std::int64_t sampleRateHz() const override { return rateHz_; }
  void start() override { SDL_PauseAudioDevice(device_, 0); }

 private:
  SDL_AudioDeviceID device_;
  std::int64_t rateHz_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(SampleSource& source) {
  {
    const std::lock_guard<std::mutex> lock(sdlInitLock());
    silenceSdlLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SDL_TLSCleanup();
      return nullptr;
    }
  }
  silenceAlsa();

  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &fillFromSource;
  wanted.userdata = &source;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    quitSdlAudio();
    SDL_TLSCleanup();
    return nullptr;
  }
  return std::make_unique<SdlAudioDevice>(device, obtained.freq);
}

}  // namespace tallywick
