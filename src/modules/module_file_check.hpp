// A shared object cut short (a copy that did not finish, a full disk during
// an install) still passes dlopen's first look, and the loader maps segments
// past the end of the file: the first read of them kills the process with
// SIGBUS. So a module is checked against its own headers before it is handed
// to dlopen; any loader of a module of ours calls this first.
#pragma once

#include <filesystem>
#include <string>

namespace tallywick {

// Why `file` cannot be mapped whole, as a phrase to follow its path ("is cut
// short: ..."); empty when every part its headers name lies inside it. A file
// that is no shared object of this machine's kind is left for dlopen to
// refuse with its own words, which it does without faulting; but one too
// short for any header is said here for what it is (empty, a few bytes of
// text), since dlopen would call it too short, as if a module were cut.
std::string moduleFileFault(const std::filesystem::path& file);

}  // namespace tallywick
