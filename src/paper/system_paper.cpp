// Which paper the system prints on: libpaper's setting, then the locale's.
#include <langinfo.h>
#include <locale.h>
#include <paper.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "paper/paper_module.hpp"

namespace tallywick::paper {

namespace {

// libpaper falls back on a built-in name when nothing is set; only a setting
// someone made counts, so the locale can still speak.
bool libpaperIsSet() {
  const char* size = std::getenv("PAPERSIZE");
  if (size != nullptr && *size != '\0') return true;
  const char* conf = std::getenv("PAPERCONF");
  std::error_code error;
  if (conf != nullptr && *conf != '\0') return std::filesystem::exists(conf, error);
  const char* file = systempapersizefile();
  return file != nullptr && std::filesystem::exists(file, error);
}

// glibc keeps the paper's size in millimetres, each a number stored where the
// string's pointer would be (a union of the two), as locale(1) reads it.
int localeWord(nl_item item, locale_t locale) {
  const char* value = ::nl_langinfo_l(item, locale);
  unsigned int word = 0;
  std::memcpy(&word, &value, sizeof word);
  return static_cast<int>(word);
}

std::optional<std::pair<int, int>> localePaperMm() {
  const locale_t locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  const std::pair<int, int> size{localeWord(_NL_PAPER_WIDTH, locale), localeWord(_NL_PAPER_HEIGHT, locale)};
  ::freelocale(locale);
  return size;
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

PaperSize systemPaperSizeFromSettings() {
  std::unique_ptr<char, FreeDeleter> name;
  if (libpaperIsSet()) {
    paperinit();
    name.reset(systempapername());
    paperdone();
  }
  return paperSizeFrom(name.get(), localePaperMm());
}

}  // namespace tallywick::paper
