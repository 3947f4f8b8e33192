// SDL's audio on a device that runs at 44,100 Hz alone, whatever rate is
// asked: SDL_OpenAudioDevice is replaced in this program by one that grants
// that rate wherever SDL may change the one asked for, and opens SDL's disk
// driver at it. The tunes recorded there must have their pitch and lengths
// at the rate granted, so the renderer has to work at that rate.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "console/player/tone_renderer.hpp"
#include "console/sdl/sdl_audio_device.hpp"
#include "console/sound/device_sound.hpp"
#include "support/fake_clock.hpp"
#include "support/real_time.hpp"
#include "support/recorded_sound.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace {

constexpr int kGrantedRateHz = 44100;

using OpenAudioDevice = SDL_AudioDeviceID(SDLCALL*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);

}  // namespace

// Found before SDL's own by the link of this program; SDL's is called with
// the rate this device keeps. Where the rate may not change, SDL converts
// to the device's rate itself, as it would on such a device.
extern "C" DECLSPEC SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                                                  const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                                                  int allowed_changes) {
  const auto sdlOwn = reinterpret_cast<OpenAudioDevice>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
  if (sdlOwn == nullptr) return 0;
  SDL_AudioSpec granted = *desired;
  if ((allowed_changes & SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) granted.freq = kGrantedRateHz;
  return sdlOwn(device, iscapture, &granted, obtained, allowed_changes);
}

namespace tallywick::testing {
namespace {

TEST(GrantedRate, TunesRenderAtTheRateGranted) {
  const std::vector<Note> notes = tunesToRecord();
  std::int64_t rate = 0;
  std::vector<float> samples;
  ASSERT_NO_FATAL_FAILURE(recordOnSdlDisk("tallywick-granted-rate", openSdlAudioDevice, notes, rate, samples));

  EXPECT_EQ(rate, kGrantedRateHz);
  // Measured at the rate the device runs at, not at the one the program says.
  expectRecordingAsScheduled(samples, notes, kGrantedRateHz);
}

}  // namespace
}  // namespace tallywick::testing
