// An audio device as the sound sees it: something that pulls samples on a
// thread of its own. Opening and closing one may take as long as a sound
// server takes to answer, or for ever; so both happen only on the sound's own
// thread, which the end of the program abandons rather than waits for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tallywick {

// Called on the device's thread: fills `out` (mono samples, -1 to 1) at once,
// never blocking, locking, allocating or logging.
class SampleSource {
 public:
  virtual void fill(std::span<float> out) = 0;

 protected:
  ~SampleSource() = default;
};

class AudioDevice {
 public:
  // Stops the pulls and gives the device back.
  virtual ~AudioDevice() = default;
  virtual std::int64_t sampleRateHz() const = 0;
  // The pulls begin; until then the device is open but still.
  virtual void start() = 0;
};

// Opens a device that pulls from `source`, or returns none.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(SampleSource& source)>;

}  // namespace tallywick
