// What the C++ side asks of the page's script (web/page.js). Each call goes
// to the object the page hands the module as `tallywickPage`; the page keeps
// the input queue, the canvas and the audio, the C++ side all decisions.
#pragma once

#include <cstdint>
#include <string>

namespace tallywick::page {

// The canvas: the picture lives in the module's memory, and changed cells
// are copied from it.
void attachPicture(const std::uint8_t* rgba, int width, int height);
void drawRect(int x, int y, int width, int height);

// One waiting input event packed as kind << 24 | length << 16 | first byte
// << 8 | second byte, or -1 when none waits.
int nextInput();
// A field of the key press the page is handing over ("code", "key",
// "modifiers"), as the browser names it; empty when it has none.
std::string pressField(const char* name);

// Sleeps (yielding to the browser) until input arrives or `milliseconds`
// pass (kNoTimeLimit: until input alone); true when input arrived. The page
// also ends it early, without input, when it is hidden or shown again.
inline constexpr double kNoTimeLimit = -1;
bool waitForInput(double milliseconds);
bool visible();
// The reader asked for less motion: nothing blinks.
bool reducedMotion();

// The document's title, and the hint of what the keys do now (empty for none).
void setTitle(const char* titleUtf8, const char* hintUtf8);
// Texts for the live region (and reading aloud), in order.
void say(const char* utf8);
// Where the drill stands: one of pagePhaseName's names.
void showing(const char* phase);
void finish();
void ended(int exitStatus, const char* errorLineUtf8);

// The seed in the page's address, as typed; false when there is none.
bool seedText(char* buffer, int size);

// Web Audio: the context's rate, 0 where there is no audio at all.
int audioSampleRate();
void playSamples(std::uint32_t run, double firstSample, const float* samples, int count);
void silenceAudio();

}  // namespace tallywick::page
