// Sound through an SDL audio device, with the schedule on the clock as the
// truth for timing.
//
// Every note is kept on a ClockedSound, which alone says how many notes wait;
// so the drill's waits for room in the queue are exactly those of the
// schedule, device or not. A device, once open, follows the schedule: each
// note is also handed to the audio callback, which renders the notes back to
// back as they come. It starts to follow only at a quiet moment (nothing
// scheduled), so it never joins a tune halfway and runs ahead of the schedule.
// Its lag behind the schedule is a buffer or two; busy() also waits for that
// lag, so the last note is heard to its end before the program ends, but for
// at most kDeviceLagLimit: a device further behind than that is taken to have
// failed and is silenced for the rest of the run, and the drill goes on with
// the timing of the schedule alone.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "console/player/clocked_sound.hpp"
#include "console/ports.hpp"

namespace tallywick {

inline constexpr Nanos kDeviceLagLimit = std::chrono::milliseconds(200);

class DeviceSound final : public SoundOutput {
 public:
  enum class DeviceState : std::uint8_t { Opening, Open, Unavailable };

  // Starts the search for a device and returns at once.
  explicit DeviceSound(TimeSource& clock);
  ~DeviceSound() override;
  DeviceSound(const DeviceSound&) = delete;
  DeviceSound& operator=(const DeviceSound&) = delete;

  void enqueue(const Note& note) override;
  int waitingNotes() override;
  bool busy() override;
  Nanos untilNextChange() override;
  void silence() override;

  // For the tests and the measurements.
  DeviceState deviceState() const;
  bool deviceFollows() const { return following_; }
  bool deviceLost() const { return lost_; }
  std::int64_t deviceSampleRateHz() const;  // 0 until open
  std::uint64_t notesRenderedByDevice() const;

  // What the program's thread shares with the audio callback; opaque here.
  struct Shared;

 private:
  bool deviceStillPlaying();
  void loseDevice();
  void letDeviceFinish();

  TimeSource& clock_;
  ClockedSound schedule_;
  std::unique_ptr<Shared> shared_;
  std::thread opener_;
  bool following_ = false;
  bool lost_ = false;
  std::uint64_t notesSent_ = 0;
};

}  // namespace tallywick
