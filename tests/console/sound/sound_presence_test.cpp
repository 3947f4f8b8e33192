// Whether a sound device may be there, from the environment and the files a
// sound card, a sound server or ALSA's configuration leave.
#include "console/sound/sound_presence.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tallywick {
namespace {

// Each row of a table describes a made-up machine by its environment variables and existing paths,
// and the answer expected for it. The test wraps both in two lookup functions and passes them to
// soundMayBeThere, so the rows' results don't depend on the sound setup of the machine running the
// test.
struct PresenceCase {
  const char* name;
  std::map<std::string, std::string> variables;
  // Paths are matched as whole strings, so listing a socket does not make its parent folder exist.
  std::set<std::string> files;
  bool mayBeThere;
};

TEST(SoundPresence, FromTheEnvironmentAndFiles) {
  const std::map<std::string, std::string> desktop = {{"HOME", "/home/ann"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}};
  const std::vector<PresenceCase> cases = {
      {"nothing at all", {}, {}, false},
      {"a home and a run folder, empty", desktop, {"/home/ann", "/run/user/1000"}, false},
      {"a sound card", {}, {"/dev/snd"}, true},
      {"PipeWire's socket", desktop, {"/run/user/1000/pipewire-0"}, true},
      {"PulseAudio's socket", desktop, {"/run/user/1000/pulse/native"}, true},
      {"a socket under a run folder not named", {{"HOME", "/home/ann"}}, {"/run/user/1000/pipewire-0"}, false},
      {"a server named", {{"PULSE_SERVER", "tcp:speaker"}}, {}, true},
      {"a PipeWire remote named", {{"PIPEWIRE_REMOTE", "pipewire-1"}}, {}, true},
      {"a server named empty", {{"PULSE_SERVER", ""}}, {}, false},
      {"ALSA's configuration named", {{"ALSA_CONFIG_PATH", "/tmp/record.conf"}}, {}, true},
      {"the user's .asoundrc", desktop, {"/home/ann/.asoundrc"}, true},
      {"the user's alsa/asoundrc", desktop, {"/home/ann/.config/alsa/asoundrc"}, true},
      {"alsa/asoundrc where XDG_CONFIG_HOME says", {{"XDG_CONFIG_HOME", "/cfg"}}, {"/cfg/alsa/asoundrc"}, true},
      {"the system's asound.conf", {}, {"/etc/asound.conf"}, true},
  };
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SoundPlaces places{[&](const char* name) -> const char* {
                               const auto found = c.variables.find(name);
                               // An unset variable gives null, while one set to nothing gives a
                               // pointer to an empty string, as getenv does; the PULSE_SERVER row
                               // with an empty value relies on that difference. The pointer stays
                               // valid because the table outlives the call.
                               return found == c.variables.end() ? nullptr : found->second.c_str();
                             },
                             [&](const std::string& path) { return c.files.count(path) != 0; }};
    // A mismatch does not stop the loop, so one run reports every failing row by its traced name.
    EXPECT_EQ(soundMayBeThere(places), c.mayBeThere);
  }
}

}  // namespace
}  // namespace tallywick
