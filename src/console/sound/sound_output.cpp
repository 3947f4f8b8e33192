#include "console/sound/sound_output.hpp"

#include "console/sound/device_sound.hpp"

namespace tallywick {

std::unique_ptr<SoundOutput> openSoundOutput(TimeSource& clock) {
  return std::make_unique<DeviceSound>(clock);
}

}  // namespace tallywick
