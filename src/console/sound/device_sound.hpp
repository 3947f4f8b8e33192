// Sound through an audio device, with the schedule on the clock as the truth
// for timing.
//
// Every note is kept on a ClockedSound, which alone says how many notes wait;
// so the drill's waits for room in the queue are exactly those of the
// schedule, device or not. A thread of the sound's own opens the device when
// a note is to play, and closes it again once the schedule has been quiet for
// kDeviceGrace, so an idle drill keeps no audio thread awake. A device that
// opens while notes are scheduled joins the schedule where it stands: the
// rest of the note sounding then, and the notes after it, are heard. While
// open, each new note is handed to the audio callback, which renders the
// notes back to back as they come.
//
// A device that opens within kLateStartAllowance of a note's start plays that
// note from its start: the first note of a run is as long as every other,
// however long the open took, and the run is heard that much late.
//
// getReady() has the sound's thread load what the device needs and build the
// renderer's table, so that only the open itself is left for the first note.
//
// The device lags the schedule by a buffer or two (and by a late start); busy() also waits for that
// lag, so the last note is heard to its end before the program ends, but for
// at most kDeviceLagLimit: a device further behind than that is taken to have
// failed, is silenced and closed, and the drill goes on with the timing of the
// schedule alone until the next note opens a device again.
//
// No device holds the end: the destructor waits a moment for a device to play
// out and close, and abandons the thread if it is stuck in an open or a close.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/audio_device.hpp"
#include "console/player/clocked_sound.hpp"
#include "console/ports.hpp"
#include "console/sound/end_limits.hpp"

namespace tallywick {

class DeviceSound final : public SoundOutput {
 public:
  enum class DeviceState : std::uint8_t { Closed, Opening, Open, Closing, Unavailable };

  // Returns at once. The sound's thread starts at getReady() or the first
  // note, and calls `load` (if any) once before the first open; nothing is
  // opened until a note is to play.
  DeviceSound(TimeSource& clock, AudioDeviceOpener opener, std::function<void()> load = {});
  ~DeviceSound() override;
  DeviceSound(const DeviceSound&) = delete;
  DeviceSound& operator=(const DeviceSound&) = delete;

  void enqueue(const Note& note) override;
  int waitingNotes() override;
  bool busy() override;
  Nanos untilNextChange() override;
  void silence() override;
  void getReady() override;

  // For the tests and the measurements.
  bool ready() const;  // loaded and built, at getReady() or the first open
  DeviceState deviceState() const;
  bool deviceFollows() const;                   // an open device takes the notes
  std::uint64_t devicesOpened() const;          // since the start
  std::int64_t deviceSampleRateHz() const;      // of the last device opened; 0 before
  std::uint64_t notesRenderedByDevice() const;  // by the device open now, or last

  // What the program's thread shares with the sound's thread and the audio
  // callback; opaque here.
  struct Shared;

 private:
  void startThread();
  void tellTheTime();
  bool deviceStillPlaying();

  TimeSource& clock_;
  ClockedSound schedule_;
  std::shared_ptr<Shared> shared_;
  bool threadStarted_ = false;
};

}  // namespace tallywick
