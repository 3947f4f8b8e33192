// Pages as SVG text, for the web page to show and print: the same shapes the
// program's PDF draws, in the same points.
#pragma once

#include <string>

#include "paper/page_shapes.hpp"

namespace tallywick::paper {

// Between two pages of svgOfDocument.
inline constexpr double kSvgPageGapPt = 18;

// One page as a standalone SVG document, sized in points.
std::string svgOfPage(const Page& page, const std::string& title = "");

// Every page, one below the other, in one SVG document.
std::string svgOfDocument(const Document& document);

}  // namespace tallywick::paper
