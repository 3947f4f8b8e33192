#include "modules/module_file_check.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "modules/file_descriptor.hpp"

namespace tallywick {

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The end of `count` records of `size` bytes from `offset`; nothing when the
// sum does not fit in 64 bits (a header that lies).
std::optional<std::uint64_t> extentEnd(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  if (size != 0 && count > UINT64_MAX / size) return std::nullopt;
  const std::uint64_t length = count * size;
  if (offset > UINT64_MAX - length) return std::nullopt;
  return offset + length;
}

// True when all `size` bytes at `offset` were read.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::string cutShort(std::uint64_t size, std::uint64_t needed) {
  return "is cut short (" + std::to_string(size) + " bytes of at least " + std::to_string(needed) + ")";
}

// A file too short for a header: dlopen would call any such file too short,
// as if it were a module cut short, so what it is is said here. Only what
// began as a module is called cut.
std::string shortFileFault(int fd, std::uint64_t size) {
  if (size == 0) return "is empty, not a module";
  unsigned char start[sizeof(Header)] = {};
  if (!readAt(fd, start, size, 0)) return std::string("cannot be read: ") + std::strerror(errno);
  if (size >= SELFMAG && std::memcmp(start, ELFMAG, SELFMAG) == 0) return cutShort(size, sizeof(Header));
  const bool text =
      std::all_of(start, start + size, [](unsigned char c) { return std::isprint(c) || std::isspace(c); });
  return "is " + std::to_string(size) + (text ? " bytes of text" : " bytes") + ", not a module";
}

// The bytes the file must have for every table and segment its headers name.
struct Extent {
  std::uint64_t needed = 0;
  bool lies = false;  // a table or segment whose end overflows

  void cover(std::optional<std::uint64_t> end) {
    if (!end) {
      lies = true;
      return;
    }
    needed = std::max(needed, *end);
  }
};

}  // namespace

std::string moduleFileFault(const std::filesystem::path& file) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::string("cannot be read: ") + std::strerror(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  const auto size = static_cast<std::uint64_t>(status.st_size);

  Header header{};
  if (size < sizeof header) return shortFileFault(fd.get(), size);
  if (!readAt(fd.get(), &header, sizeof header, 0)) return std::string("cannot be read: ") + std::strerror(errno);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kOwnClass ||
      header.e_ident[EI_DATA] != kOwnByteOrder) {
    return {};
  }

  Extent extent;
  extent.cover(sizeof header);
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader)) return "has no usable program headers";
  extent.cover(extentEnd(header.e_phoff, header.e_phnum, sizeof(ProgramHeader)));
  if (!extent.lies && extent.needed <= size) {
    std::vector<ProgramHeader> segments(header.e_phnum);
    if (!readAt(fd.get(), segments.data(), segments.size() * sizeof(ProgramHeader), header.e_phoff))
      return std::string("cannot be read: ") + std::strerror(errno);
    for (const ProgramHeader& segment : segments)
      if (segment.p_filesz > 0) extent.cover(extentEnd(segment.p_offset, 1, segment.p_filesz));
  }
  // The section table comes last in the file: its absence is the surest
  // sign of a copy that stopped before the end.
  if (header.e_shoff != 0) {
    if (header.e_shentsize != sizeof(SectionHeader)) return "has a section table of the wrong shape";
    extent.cover(extentEnd(header.e_shoff, header.e_shnum, sizeof(SectionHeader)));
  }
  if (extent.lies) return "has headers that point past any file";
  if (extent.needed > size) return cutShort(size, extent.needed);
  return {};
}

}  // namespace tallywick
