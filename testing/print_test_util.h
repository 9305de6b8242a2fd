// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_PRINT_TEST_UTIL_H_
#define FROSTLE_TESTING_PRINT_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "slips/slip_layout.h"

namespace frostle {

// What a program printed on standard output, and its exit status (-1 when
// a signal ended it).
struct ProgramRun {
  int status;
  std::string out;
};

// Runs argv, the program found on PATH, with the environment changed by
// env: "NAME=VALUE" sets NAME, "NAME" alone unsets it.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = {});

// The text that pdftotext finds in box on page (from 0) of pdf, laid out
// as on the page.
std::string TextIn(const std::string& pdf, int64_t page, const Rect& box);

// text without white space and without the marks of writing direction that
// pdftotext puts around right-to-left text.
std::string Squeezed(const std::string& text);

// A word that pdftotext finds on a page, and the box that its glyphs take.
struct Word {
  Rect box;
  std::string text;  // with XML's escapes
};

// The words on page (from 0) of pdf.
std::vector<Word> WordsOn(const std::string& pdf, int64_t page);

// The characters of text, UTF-8 with XML's escapes.
int Characters(const std::string& text);

// A page rendered in shades of grey, one byte a pixel, rows top first.
struct GreyPage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  uint8_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Page (from 0) of pdf as pdftoppm renders it at 72 dots an inch, so that
// a pixel is a point.
GreyPage RenderPage(const std::string& pdf, int64_t page);

// The rows of page where a dashed line runs across slip, inside its
// padding, each the first of the rows that the line takes.
std::vector<int> DashedLines(const GreyPage& page, const Rect& slip);

// How many dashed lines words tell of, as "along its two dashed lines" or
// "along its dashed line" tells; -1 when they tell of none.
int DashedLinesTold(const std::string& words);

}  // namespace frostle

#endif  // FROSTLE_TESTING_PRINT_TEST_UTIL_H_
