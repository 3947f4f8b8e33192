// The module's side of PaperModule.
#include <exception>

#include "paper/paper_module.hpp"

namespace {

using namespace tallywick::paper;

bool drawOrSayWhy(const Document& document, FileFormat format, std::size_t page, int fd, std::string& error) {
  try {
    // A throw derived from std::exception ends here as false with its what() in `error`; on
    // success `error` is left as the caller passed it.
    drawDocumentWithCairo(document, format, page, fd);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Initialised by position, in the order of PaperModule's fields.
const PaperModule kModule{kPaperModuleInterface, &drawOrSayWhy, &systemPaperSizeFromSettings};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PaperModule* tallywick_paper_module() {
  return &kModule;
}
