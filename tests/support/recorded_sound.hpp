// What the device tests share: the samples a driver recorded to a file, the
// player's ticks in samples, and whether a device has been tried.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/sound/device_sound.hpp"

namespace tallywick::testing {

// A recording of native-endian 32-bit floats, one channel (SDL's disk driver
// and ALSA's file plugin, as the tests set them up).
inline std::vector<float> readSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// A player tick is 2048 periods of the PIT's 1193180 Hz clock.
inline double ticksToSamples(std::uint32_t ticks, std::int64_t rate) {
  return static_cast<double>(ticks) * 2048.0 * static_cast<double>(rate) / 1193180.0;
}

// The device has opened, or is known not to.
inline bool settled(const DeviceSound& sound) {
  const DeviceSound::DeviceState state = sound.deviceState();
  return state == DeviceSound::DeviceState::Open || state == DeviceSound::DeviceState::Unavailable;
}

}  // namespace tallywick::testing
