// How long the end of the program, and the tunes before it, wait on an audio
// device: every limit in one place, each with the reason for its size. The
// drill's own timing never depends on them (the schedule is the truth); they
// only keep a slow, stuck or silent device from holding the end up.
#pragma once

#include <chrono>

#include "console/ports.hpp"

namespace tallywick {

// The device lags the schedule by a buffer or two (tens of milliseconds);
// one further behind than this is taken to have failed and is silenced, so
// that the drill goes on with the schedule's timing.
inline constexpr Nanos kDeviceLagLimit = std::chrono::milliseconds(200);
// The device stays open this long after the last note, so that a tune that
// follows (the next answer's) finds it open; then it closes, and an idle
// drill keeps no audio thread awake.
inline constexpr Nanos kDeviceGrace = std::chrono::seconds(1);
// Heard that late, a note still seems to answer the key; cut short by as
// much, it is heard as a click before the tone. A device that opens within
// it plays the note from its beginning.
inline constexpr Nanos kLateStartAllowance = std::chrono::milliseconds(50);
static_assert(kLateStartAllowance < kDeviceLagLimit, "the end waits for a late start");
// The longest the end waits for an open device to play its last buffers: a
// few of them at any rate a device asks for.
inline constexpr Nanos kDrainLimit = std::chrono::milliseconds(300);
// The longest the end waits for the sound's thread to close a device, by
// what the thread is doing. Open: long enough for a device that plays out
// and closes as it should. Closing, or idle: a close returns in
// milliseconds. Opening: an open that returns at all returns within this (a
// sound server answers in milliseconds), and the device is then closed
// before the program exits rather than while it does; one that does not is
// abandoned, so that a sound server that never answers does not hold the end.
inline constexpr Nanos kEndLimitWhileOpen = kDrainLimit + std::chrono::milliseconds(200);
inline constexpr Nanos kEndLimitWhileClosing = std::chrono::milliseconds(200);
inline constexpr Nanos kEndLimitWhileIdle = std::chrono::milliseconds(100);
inline constexpr Nanos kEndLimitWhileOpening = std::chrono::milliseconds(100);

}  // namespace tallywick
