// The files of one document written where nothing can see them half made:
// each page goes into a hidden folder beside its target, and only once every
// page is written are they renamed over their targets. A failure, or a
// SIGTERM, SIGHUP or SIGINT while they are written, leaves no part of a file
// behind and the older files as they were.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tallywick::paper {

class PartFiles {
 public:
  // Makes the hidden folder beside targets.front() (every target is in the
  // same folder) and arms the signals' restore. Throws WriteError naming
  // targets.front(); one set at a time.
  explicit PartFiles(std::vector<std::filesystem::path> targets);
  PartFiles(const PartFiles&) = delete;
  PartFiles& operator=(const PartFiles&) = delete;
  // Without commit: every part removed, the folder too, the signals as before.
  ~PartFiles();

  // A new file for page `index`, open for writing; its descriptor.
  int open(std::size_t index);
  // The page's file written out to the disk and closed. Throws WriteError.
  void close(std::size_t index);
  // Every page renamed over its target, in order. Throws WriteError.
  void commit();

  // The sentence of a failure to write the document: "cannot write "NAME": why".
  [[noreturn]] void fail(const std::string& why) const;

 private:
  std::vector<std::filesystem::path> targets_;
  std::filesystem::path folder_;
  std::vector<int> open_;
  bool committed_ = false;
};

}  // namespace tallywick::paper
