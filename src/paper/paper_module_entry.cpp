// The module's side of PaperModule.
#include <exception>

#include "paper/paper_module.hpp"

namespace {

using namespace tallywick::paper;

bool writeOrSayWhy(const Document& document, const std::filesystem::path& path, FileFormat format, std::string& error) {
  try {
    writeDocumentWithCairo(document, path, format);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

const PaperModule kModule{kPaperModuleInterface, &writeOrSayWhy, &systemPaperSizeFromSettings};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PaperModule* tallywick_paper_module() {
  return &kModule;
}
