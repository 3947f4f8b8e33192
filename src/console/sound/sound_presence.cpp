/*
 * Tries environment variables first, then fixed paths, then files under folders that variables
 * name, and stops at the first hit; each lookup goes through SoundPlaces, so the rules do not
 * depend on the real machine.
 */
#include "console/sound/sound_presence.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tallywick {

namespace {

// Set but empty counts as unset; otherwise an empty HOME would make existsUnder look for
// "/.asoundrc" at the root.
bool named(const SoundPlaces& places, const char* variable) {
  const char* value = places.variable(variable);
  return value != nullptr && *value != '\0';
}

// `file` under the folder a variable names, when it names one.
bool existsUnder(const SoundPlaces& places, const char* variable, const char* file) {
  // The check comes first because a std::string must not be built from null.
  return named(places, variable) && places.exists(std::string(places.variable(variable)) + "/" + file);
}

}  // namespace

bool soundMayBeThere(const SoundPlaces& places) {
  // A configuration of ALSA's, or a server named outright.
  for (const char* variable : {"ALSA_CONFIG_PATH", "PULSE_SERVER", "PIPEWIRE_REMOTE"}) {
    // The value itself is not tested: a server that is gone still gives true, and the open finds
    // out.
    if (named(places, variable)) return true;
  }
  if (places.exists("/dev/snd") || places.exists("/etc/asound.conf")) return true;
  if (existsUnder(places, "HOME", ".asoundrc") || existsUnder(places, "XDG_CONFIG_HOME", "alsa/asoundrc") ||
      existsUnder(places, "HOME", ".config/alsa/asoundrc")) {
    return true;
  }
  return existsUnder(places, "XDG_RUNTIME_DIR", "pulse/native") || existsUnder(places, "XDG_RUNTIME_DIR", "pipewire-0");
}

bool soundMayBeThere() {
  return soundMayBeThere({[](const char* name) { return static_cast<const char*>(std::getenv(name)); },
                          [](const std::string& path) {
                            // With an error code, a path that cannot be examined counts as absent
                            // instead of throwing.
                            std::error_code error;
                            return std::filesystem::exists(path, error);
                          }});
}

}  // namespace tallywick
