// The loader of the SDL module, in this process, offered files that are not
// the module it wants: cut short at every part of the file, with or without
// its section table, headers whose sizes overflow, files too short for any
// header, random bytes, a module of another interface version, one without
// the entry. Each is refused with its reason and never crashes the loader;
// the real module loads, also after a refused one.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/sdl/sdl_module.hpp"
#include "modules/module_file_check.hpp"
#include "support/real_time.hpp"

namespace tallywick {
namespace {

namespace fs = std::filesystem;

// A folder of files made from the real module and the stand-ins.
class ModuleFiles : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  fs::path copyCutTo(const fs::path& from, std::uintmax_t size, const std::string& name) {
    const fs::path to = folder_ / name;
    fs::copy_file(from, to);
    fs::resize_file(to, size);
    return to;
  }
  fs::path fileOf(const std::string& bytes, const std::string& name) {
    const fs::path to = folder_ / name;
    std::ofstream(to, std::ios::binary) << bytes;
    return to;
  }
  // The real module with its headers changed by `edit`, cut to `size` bytes
  // (the whole file when 0).
  fs::path editedCopy(const std::function<void(std::string&)>& edit, std::uintmax_t size, const std::string& name) {
    std::ifstream in(real_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    edit(bytes);
    if (size != 0) bytes.resize(size);
    return fileOf(bytes, name);
  }
  fs::path randomBytes(std::size_t size) {
    const fs::path to = folder_ / "random.so";
    std::mt19937 bytes(7);
    std::ofstream out(to, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
      out.put(static_cast<char>(bytes()));
    return to;
  }

  const fs::path real_ = TALLYWICK_SDL_MODULE;
  const std::uintmax_t realSize_ = fs::file_size(real_);
  const fs::path folder_ = testing::scratchFolder("tallywick-modules");
};

// Cut inside the ELF header, the program headers, the mapped segments (the
// module's code is in its first 60 KB; its debugging sections follow) and
// the section table that ends the file.
TEST_F(ModuleFiles, EveryCutIsSeen) {
  const std::vector<std::uintmax_t> cuts = {40, 100, 4096, 20000, 40000, realSize_ / 2, realSize_ - 1};
  for (const std::uintmax_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const fs::path file = copyCutTo(real_, cut, "cut-" + std::to_string(cut) + ".so");
    const std::string fault = moduleFileFault(file);
    EXPECT_EQ(fault.rfind("is cut short (" + std::to_string(cut) + " bytes of at least", 0), 0u) << fault;
    // In this process: a cut the check missed would end the test with SIGBUS.
    const SdlModuleLoad load = loadSdlModuleFrom({file});
    EXPECT_EQ(load.module, nullptr);
    EXPECT_EQ(load.problem, file.string() + " " + fault);
  }
  EXPECT_EQ(moduleFileFault(real_), "");
}

// A record in a module's bytes, read, changed and written back.
template <typename Record>
void editRecord(std::string& bytes, std::size_t offset, const std::function<void(Record&)>& edit) {
  Record record{};
  std::memcpy(&record, bytes.data() + offset, sizeof record);
  edit(record);
  std::memcpy(bytes.data() + offset, &record, sizeof record);
}
void editHeader(std::string& bytes, const std::function<void(ElfW(Ehdr) &)>& edit) {
  editRecord<ElfW(Ehdr)>(bytes, 0, edit);
}
void editSegment(std::string& bytes, std::size_t index, const std::function<void(ElfW(Phdr) &)>& edit) {
  ElfW(Ehdr) header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  editRecord<ElfW(Phdr)>(bytes, header.e_phoff + index * sizeof(ElfW(Phdr)), edit);
}

// Without its section table (stripped by a tool, or zeroed) a module still
// names its segments, and a cut inside one is seen by them alone.
TEST_F(ModuleFiles, CutWithoutSectionTableIsSeen) {
  const auto zeroSectionTable = [](std::string& bytes) {
    editHeader(bytes, [](ElfW(Ehdr) & h) { h.e_shoff = h.e_shnum = h.e_shentsize = h.e_shstrndx = 0; });
  };
  for (const std::uintmax_t cut : {std::uintmax_t{4096}, std::uintmax_t{20000}, std::uintmax_t{40000}}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const fs::path file = editedCopy(zeroSectionTable, cut, "no-sections-" + std::to_string(cut) + ".so");
    const std::string fault = moduleFileFault(file);
    EXPECT_EQ(fault.rfind("is cut short (" + std::to_string(cut) + " bytes of at least", 0), 0u) << fault;
    // A cut the check missed would end the test with SIGBUS here.
    const SdlModuleLoad load = loadSdlModuleFrom({file});
    EXPECT_EQ(load.module, nullptr);
    EXPECT_EQ(load.problem, file.string() + " " + fault);
  }
  EXPECT_EQ(moduleFileFault(editedCopy(zeroSectionTable, 0, "no-sections.so")), "");
}

// Offsets and sizes whose sum passes 2^64 would wrap round to a place inside
// the file and pass for sound; each is refused without being mapped.
TEST_F(ModuleFiles, HeadersThatOverflowAreRefused) {
  constexpr std::uint64_t kNearEnd = UINT64_MAX - 8;
  struct Lie {
    const char* name;
    std::function<void(std::string&)> edit;
  };
  const std::vector<Lie> lies = {
      {"program headers", [](std::string& b) { editHeader(b, [](ElfW(Ehdr) & h) { h.e_phoff = kNearEnd; }); }},
      {"section table", [](std::string& b) { editHeader(b, [](ElfW(Ehdr) & h) { h.e_shoff = kNearEnd; }); }},
      {"segment",
       [](std::string& b) {
         editSegment(b, 0, [](ElfW(Phdr) & p) {
           p.p_offset = 4096;
           p.p_filesz = UINT64_MAX - 100;
         });
       }},
  };
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.name);
    const fs::path file = editedCopy(lie.edit, 0, std::string("lie-") + lie.name + ".so");
    EXPECT_EQ(moduleFileFault(file), "has headers that point past any file");
  }
}

// dlopen calls any file shorter than a header too short, as if a module had
// been cut; only one that began as a module is.
TEST_F(ModuleFiles, ShortFilesAreSaidForWhatTheyAre) {
  struct Short {
    const char* name;
    std::string bytes;
    std::string fault;
  };
  const std::vector<Short> files = {
      {"empty", "", "is empty, not a module"},
      {"text", "#!/bin/sh\nexit 0\n", "is 17 bytes of text, not a module"},
      {"binary", std::string("\x01\x00\xfe\x7f", 4), "is 4 bytes, not a module"},
      {"a module's start",
       "\x7f"
       "ELF",
       "is cut short (4 bytes of at least " + std::to_string(sizeof(ElfW(Ehdr))) + ")"},
  };
  for (const Short& s : files) {
    SCOPED_TRACE(s.name);
    const fs::path file = fileOf(s.bytes, std::string(s.name) + ".so");
    EXPECT_EQ(moduleFileFault(file), s.fault);
    const SdlModuleLoad load = loadSdlModuleFrom({file});
    EXPECT_EQ(load.module, nullptr);
    EXPECT_EQ(load.problem, file.string() + " " + s.fault);
  }
}

struct Offer {
  const char* name;
  fs::path file;
  std::string problemStart;  // empty: refused without a word (not there)
};

TEST_F(ModuleFiles, WrongModulesAreRefused) {
  const fs::path otherInterface = TALLYWICK_OTHER_INTERFACE_MODULE;
  const fs::path withoutEntry = TALLYWICK_MODULE_WITHOUT_ENTRY;
  const fs::path random = randomBytes(70000);
  const std::vector<Offer> offers = {
      {"another interface", otherInterface,
       otherInterface.string() + " is of interface " + std::to_string(kSdlModuleInterface + 1) +
           ", this program needs " + std::to_string(kSdlModuleInterface)},
      {"no entry", withoutEntry, withoutEntry.string() + " has no tallywick_sdl_module"},
      {"random bytes", random, random.string() + ": "},  // dlopen's own words
      {"not there", folder_ / "missing.so", ""},
  };
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.name);
    const SdlModuleLoad load = loadSdlModuleFrom({offer.file});
    EXPECT_EQ(load.module, nullptr);
    if (offer.problemStart.empty()) {
      EXPECT_EQ(load.problem, "");
    } else {
      EXPECT_EQ(load.problem.rfind(offer.problemStart, 0), 0u) << load.problem;
    }
    // A refused module is not kept loaded, so none of its code can run.
    EXPECT_EQ(dlopen(offer.file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

TEST_F(ModuleFiles, RealModuleLoadsAfterRefusedOnes) {
  const fs::path cut = copyCutTo(real_, 30000, "cut.so");
  const SdlModuleLoad load = loadSdlModuleFrom({cut, TALLYWICK_OTHER_INTERFACE_MODULE, real_});
  ASSERT_NE(load.module, nullptr) << load.problem;
  EXPECT_EQ(load.module->interface, kSdlModuleInterface);
  EXPECT_NE(load.module->openWindowFrontEnd, nullptr);
  EXPECT_NE(load.module->openAudioDevice, nullptr);
  EXPECT_EQ(load.problem, "");
}

// The first module found is the one meant: its problem is the one told,
// not that of a fallback behind it.
TEST_F(ModuleFiles, FirstProblemIsTold) {
  const fs::path cut = copyCutTo(real_, 30000, "cut.so");
  const SdlModuleLoad load = loadSdlModuleFrom({folder_ / "missing.so", cut, TALLYWICK_OTHER_INTERFACE_MODULE});
  EXPECT_EQ(load.module, nullptr);
  EXPECT_EQ(load.problem.rfind(cut.string() + " is cut short", 0), 0u) << load.problem;
}

}  // namespace
}  // namespace tallywick
