// The files cairo writes, read back by poppler and by the formats' own
// headers: pages, paper, embedded fonts, the resolution of a PNG, and the
// faults: a folder, a missing folder, a full disk, each naming the file and
// leaving nothing behind.
#include "paper/render.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "paper/drill_screens.hpp"
#include "paper/worksheet_layout.hpp"
#include "program/drilled_worksheets.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick::paper {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Document worksheets(int sheets, PaperSize paper = kA4) {
  WorksheetRequest request;
  request.seed = 1;
  request.sheets = sheets;
  request.paper = paper;
  return layOutDrilledWorksheets(request);
}

TEST(Render, PdfPagesPaperAndFonts) {
  ScratchFolder folder("tallywick_render_");
  for (const PaperSize& paper : {kA4, kLetter}) {
    const fs::path pdf = folder.path / (std::string(paper.name) + ".PDF");
    ASSERT_EQ(formatFromPath(pdf), FileFormat::Pdf);
    writeDocument(worksheets(3, paper), pdf, FileFormat::Pdf);
    EXPECT_EQ(testing::pdfPageCount(pdf), 4);
    EXPECT_EQ(testing::pdfPageSize(pdf), paper.name == "A4" ? "595.276 x 841.89 pts (A4)" : "612 x 792 pts (letter)");
    const auto fonts = testing::pdfFonts(pdf);
    ASSERT_FALSE(fonts.empty());
    // The labels in DejaVu Sans, the digits in Andika, made for children
    // learning to read; nothing else.
    std::set<std::string> families;
    for (const auto& [name, embedded] : fonts) {
      EXPECT_TRUE(embedded) << name;
      const bool dejaVu = name.find("DejaVu") != std::string::npos;
      const bool andika = name.find("Andika") != std::string::npos;
      EXPECT_TRUE(dejaVu || andika) << name;
      families.insert(andika ? "Andika" : "DejaVu");
    }
    EXPECT_EQ(families, (std::set<std::string>{"Andika", "DejaVu"}));
    const std::vector<std::string> words = testing::pdfWords(pdf, 1, 1);
    EXPECT_EQ(testing::readWorksheetPage(words).foot, "seed 1, sheet 1");
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A4.PDF", "Letter.PDF"}));
}

// One page a file: NAME.png, NAME-2.png, ...; a PNG at 150 dots an inch.
TEST(Render, SvgAndPngOnePageAFile) {
  ScratchFolder folder("tallywick_render_");
  const Document document = worksheets(1);  // a sheet and its key
  writeDocument(document, folder.path / "sheets.svg", FileFormat::Svg);
  writeDocument(document, folder.path / "sheets.png", FileFormat::Png);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"sheets.svg", "sheets-2.svg", "sheets.png", "sheets-2.png"}));

  // Our own SVG, as the page shows it: the texts as text a reader can find,
  // not the outlines cairo would draw.
  const std::string svg = fileText(folder.path / "sheets.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"595.28pt\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find(">seed 1, sheet 1</text>"), std::string::npos);
  EXPECT_NE(fileText(folder.path / "sheets-2.svg").find(">Answers</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<symbol"), std::string::npos) << "no glyphs drawn as outlines";

  const std::string png = fileText(folder.path / "sheets.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto big = [&png](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
      v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big(16), 1241u);  // 210 mm at 150 dpi, rounded up
  EXPECT_EQ(big(20), 1754u);
}

// pdftoppm's picture of a page, for a person to look at; also checks that a
// third program can draw what was written.
TEST(Render, PopplerDrawsThePage) {
  ScratchFolder folder("tallywick_render_");
  const fs::path pdf = folder.path / "look.pdf";
  writeDocument(worksheets(1), pdf, FileFormat::Pdf);
  int status = -1;
  testing::commandOutput(
      "pdftoppm -r 50 -png -f 1 -l 1 '" + pdf.string() + "' '" + (folder.path / "page").string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  const std::string png = fileText(folder.path / "page-1.png");
  EXPECT_GT(png.size(), 1000u);
}

TEST(Render, FormatFromTheName) {
  EXPECT_EQ(formatFromPath("a.pdf"), FileFormat::Pdf);
  EXPECT_EQ(formatFromPath("dir.x/a.Svg"), FileFormat::Svg);
  EXPECT_EQ(formatFromPath("A.PNG"), FileFormat::Png);
  EXPECT_EQ(formatFromPath("a.pdf.txt"), std::nullopt);
  EXPECT_EQ(formatFromPath("pdf"), std::nullopt);
  EXPECT_EQ(formatFromPath(".pdf"), std::nullopt);
}

TEST(Render, FaultsNameTheFileAndLeaveNothing) {
  ScratchFolder folder("tallywick_render_");
  fs::create_directory(folder.path / "folder.pdf");
  std::ofstream(folder.path / "plain") << "not a folder";
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {folder.path / "folder.pdf", "it is a folder"},
      {folder.path / "missing" / "x.pdf", "No such file or directory"},
      {folder.path / "plain" / "x.pdf", "Not a directory"},
  };
  const std::set<std::string> before = folder.names();
  for (const auto& c : cases) {
    for (const FileFormat format : {FileFormat::Pdf, FileFormat::Svg, FileFormat::Png}) {
      try {
        writeDocument(worksheets(1), c.path, format);
        ADD_FAILURE() << c.path << " was written";
      } catch (const WriteError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write \"" + c.path.string() + "\": " + c.why);
      }
    }
  }
  EXPECT_EQ(folder.names(), before);
}

// A disk that fills up: the old file stays as it was and no part of the new
// one is left. The file size limit stands in for the full disk.
TEST(Render, FullDiskKeepsTheOldFile) {
  ScratchFolder folder("tallywick_render_");
  const fs::path pdf = folder.path / "sheets.pdf";
  std::ofstream(pdf) << "the old sheets";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 20000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  try {
    writeDocument(worksheets(20), pdf, FileFormat::Pdf);
  } catch (const WriteError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error, "cannot write \"" + pdf.string() + "\": File too large");
  EXPECT_EQ(fileText(pdf), "the old sheets");
  EXPECT_EQ(folder.names(), std::set<std::string>{"sheets.pdf"});
}

// A new file is made as any other: its permissions are the umask's.
TEST(Render, NewFileTakesTheUmask) {
  ScratchFolder folder("tallywick_render_");
  const mode_t old = ::umask(027);
  writeDocument(worksheets(1), folder.path / "a.pdf", FileFormat::Pdf);
  ::umask(old);
  EXPECT_EQ(fs::status(folder.path / "a.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace tallywick::paper
