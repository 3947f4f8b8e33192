/*
 * Passes the drill's requests to the page's script and brings the answers back as plain C++
 * values. Numbers cross as they are; texts, pixels and samples cross as addresses in the module's
 * memory, which the script reads or fills. The picture has to be attached before rectangles of it
 * are drawn, since a rectangle carries no address. Waiting for input is the one call that suspends
 * the C++ side.
 */
#include "console/web/page_bridge.hpp"

#include <emscripten.h>

namespace tallywick::page {

namespace {

// The script in these is JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(void, jsAttachPicture, (const std::uint8_t* rgba, int width, int height),
      { Module["tallywickPage"].attachPicture(HEAPU8, rgba, width, height); });
EM_JS(void, jsDrawRect, (int x, int y, int width, int height),
      { Module["tallywickPage"].drawRect(x, y, width, height); });
EM_JS(int, jsNextInput, (), { return Module["tallywickPage"].nextInput(); });
// While this awaits, the C++ stack is suspended and the browser runs its own events, so key
// handlers can call into the module before the wait returns.
EM_ASYNC_JS(int, jsWaitForInput, (double milliseconds),
            { return await Module["tallywickPage"].waitForInput(milliseconds); });
// A missing field arrives as an empty string. The copy stops at `size` bytes, terminator included,
// but the length returned is that of the uncut text.
EM_JS(int, jsPressField, (const char* name, char* buffer, int size), {
  const value = String(Module["tallywickPage"].press[UTF8ToString(name)] || "");
  stringToUTF8(value, buffer, size);
  return lengthBytesUTF8(value);
});
EM_JS(int, jsReducedMotion, (), { return Module["tallywickPage"].reducedMotion() ? 1 : 0; });
EM_JS(int, jsVisible, (), { return Module["tallywickPage"].visible() ? 1 : 0; });
EM_JS(void, jsSetTitle, (const char* title, const char* hint),
      { Module["tallywickPage"].setTitle(UTF8ToString(title), UTF8ToString(hint)); });
EM_JS(void, jsSay, (const char* text), { Module["tallywickPage"].say(UTF8ToString(text)); });
EM_JS(void, jsShowing, (const char* phase), { Module["tallywickPage"].showing(UTF8ToString(phase)); });
EM_JS(void, jsFinish, (), { Module["tallywickPage"].finish(); });
EM_JS(void, jsEnded, (int status, const char* line), { Module["tallywickPage"].ended(status, UTF8ToString(line)); });
// Null means no seed and leaves the buffer untouched; an empty seed still returns 1, with only a
// terminator written.
EM_JS(int, jsSeedText, (char* buffer, int size), {
  const seed = Module["tallywickPage"].seedText();
  if (seed === null) return 0;
  stringToUTF8(seed, buffer, size);
  return 1;
});
EM_JS(int, jsAudioSampleRate, (), { return Module["tallywickPage"].audioSampleRate(); });
// HEAPF32 is indexed by floats, not bytes, so address 4096 becomes index 1024. The subarray is a
// view of the module's memory, not a copy: its contents change if the caller reuses the buffer.
EM_JS(void, jsPlaySamples, (std::uint32_t run, double first, const float* samples, int count),
      { Module["tallywickPage"].playSamples(run, first, HEAPF32.subarray(samples >> 2, (samples >> 2) + count)); });
EM_JS(void, jsSilenceAudio, (), { Module["tallywickPage"].silenceAudio(); });
// clang-format on

}  // namespace

void attachPicture(const std::uint8_t* rgba, int width, int height) {
  jsAttachPicture(rgba, width, height);
}
void drawRect(int x, int y, int width, int height) {
  jsDrawRect(x, y, width, height);
}
int nextInput() {
  return jsNextInput();
}
bool waitForInput(double milliseconds) {
  return jsWaitForInput(milliseconds) != 0;
}
std::string pressField(const char* name) {
  // Longer than any name of a key or list of modifiers; a longer one is cut
  // and then names no key.
  char buffer[96] = {};
  // Of the 96 bytes, 95 can hold text; the last is for the terminator.
  jsPressField(name, buffer, sizeof buffer);
  return buffer;
}
bool reducedMotion() {
  return jsReducedMotion() != 0;
}
bool visible() {
  return jsVisible() != 0;
}
void setTitle(const char* titleUtf8, const char* hintUtf8) {
  jsSetTitle(titleUtf8, hintUtf8);
}
void say(const char* utf8) {
  jsSay(utf8);
}
void showing(const char* phase) {
  jsShowing(phase);
}
void finish() {
  jsFinish();
}
void ended(int exitStatus, const char* errorLineUtf8) {
  jsEnded(exitStatus, errorLineUtf8);
}
bool seedText(char* buffer, int size) {
  return jsSeedText(buffer, size) != 0;
}
int audioSampleRate() {
  return jsAudioSampleRate();
}
void playSamples(std::uint32_t run, double firstSample, const float* samples, int count) {
  jsPlaySamples(run, firstSample, samples, count);
}
void silenceAudio() {
  jsSilenceAudio();
}

}  // namespace tallywick::page
