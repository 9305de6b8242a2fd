// SPDX-License-Identifier: MIT
#include "slips/slip_pages.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "slips/fit_text.h"
#include "testing/print_test_util.h"
#include "testing/slip_picture.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// The light, row by row over the message's pixels, that a lamp behind the
// folded slip sends through the message and the flap folded up over it:
// the flap lies mirrored about the line between them, and the paper
// scatters the light over a box of 3 x 3 pixels (1.5 points, half a
// millimetre: about the thickness of the folded paper).
std::vector<double> LampThrough(const SlipPicture& page, const Rect& slip) {
  const Pixels message = PixelsOf(SlipLayout::Message(slip));
  const int width = message.right - message.left;
  const int height = message.bottom - message.top;
  std::vector<double> light(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int flap_y =
        message.bottom + (message.bottom - 1 - (message.top + y));
    for (int x = 0; x < width; ++x) {
      light[y * width + x] = page.Light(message.left + x, message.top + y) *
                             page.Light(message.left + x, flap_y);
    }
  }
  std::vector<double> scattered(light.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      int count = 0;
      for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v) {
        for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u) {
          sum += light[v * width + u];
          ++count;
        }
      }
      scattered[y * width + x] = sum / count;
    }
  }
  return scattered;
}

// How much darker, against a lamp, the secret's glyphs show than the paper
// around them, as a share of the light through blank paper; and the spread
// (standard deviation) of the light around them.
struct Leak {
  double contrast, spread;
};

// The glyphs of a secret over the pixels of a message, row by row.
struct Glyphs {
  int width, height;
  std::vector<bool> on;
  Pixels box;  // around them all

  // Whether a glyph is within reach pixels of x, y.
  bool Near(int x, int y, int reach) const {
    for (int v = std::max(0, y - reach); v <= std::min(height - 1, y + reach);
         ++v) {
      for (int u = std::max(0, x - reach); u <= std::min(width - 1, x + reach);
           ++u) {
        if (on[v * width + u]) return true;
      }
    }
    return false;
  }
};

// The glyphs in message of with_secret: dark where without, the same page
// without the secret, is light.
Glyphs GlyphsOf(const SlipPicture& with_secret, const SlipPicture& without,
                const Pixels& message) {
  const int width = message.right - message.left;
  const int height = message.bottom - message.top;
  Glyphs glyphs{width,
                height,
                std::vector<bool>(size_t(width) * height),
                {width, height, 0, 0}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int px = message.left + x, py = message.top + y;
      if (with_secret.Light(px, py) < 0.5 && without.Light(px, py) > 0.6) {
        glyphs.on[y * width + x] = true;
        const Pixels& b = glyphs.box;
        glyphs.box = {std::min(b.left, x), std::min(b.top, y),
                      std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
      }
    }
  }
  return glyphs;
}

// The leak of the secret on the first slip of with_secret, which shows it,
// and of without, which is the same page without it. Around the glyphs is
// the pattern within 4 points of their box, clear of what the scattering
// mixes with them and of other text.
Leak LeakOf(const SlipPicture& with_secret, const SlipPicture& without,
            const Rect& slip) {
  constexpr int kAround = 4 * kPictureScale, kClear = 3;
  const Pixels message = PixelsOf(SlipLayout::Message(slip));
  const Glyphs glyphs = GlyphsOf(with_secret, without, message);
  EXPECT_LT(glyphs.box.left, glyphs.box.right) << "no secret on the slip";
  const std::vector<double> lamp = LampThrough(with_secret, slip);
  double on = 0, around = 0, squares = 0;
  int on_count = 0, around_count = 0;
  for (int y = std::max(0, glyphs.box.top - kAround);
       y < std::min(glyphs.height, glyphs.box.bottom + kAround); ++y) {
    for (int x = std::max(0, glyphs.box.left - kAround);
         x < std::min(glyphs.width, glyphs.box.right + kAround); ++x) {
      const double light = lamp[y * glyphs.width + x];
      if (glyphs.on[y * glyphs.width + x]) {
        on += light;
        ++on_count;
      } else if (without.Light(message.left + x, message.top + y) > 0.6 &&
                 !glyphs.Near(x, y, kClear)) {
        around += light;
        squares += light * light;
        ++around_count;
      }
    }
  }
  const double mean = around / around_count;
  return {mean - on / on_count,
          std::sqrt(std::max(0.0, squares / around_count - mean * mean))};
}

// Held against a lamp, the folded slip shows no more of the receiver's
// name and wishes than a person can see. Held up, the slip's blank edges
// and the lamp around it are the brightest things in sight, which the eye
// adapts to; a difference of less than about 2% of that light goes unseen
// (Weber's fraction). Black glyphs let no light through, so after the
// paper's scattering they show as dark as the light that the flap lets
// through around them: the flap must let through less than that.
TEST(SlipPrinterTest, HidesTheReceiverAndTheWishesFromALampBehindTheFold) {
  const SlipLayout layout(595.276, 841.89);
  const SlipNames secret[] = {
      {"Anna", "Wolfgang Amadeus", "A red scarf, poems, dark chocolate"}};
  const SlipNames blank[] = {{"Anna", "", ""}};
  const SlipPicture with_secret(layout, secret);
  const SlipPicture without(layout, blank);
  const Leak leak = LeakOf(with_secret, without, layout.Slip(0));
  EXPECT_LT(leak.contrast, 0.02) << "spread around " << leak.spread;
}

// Whether fontconfig knows a colour font with the Christmas tree emoji.
bool HaveColourEmoji() {
  FcPattern* pattern = FcNameParse(
      reinterpret_cast<const FcChar8*>(":charset=1f384:color=True"));
  FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, family);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(family);
  FcPatternDestroy(pattern);
  return found;
}

// The pixels of a colour in box of page.
int ColourIn(const SlipPicture& page, const Rect& box) {
  const Pixels pixels = PixelsOf(box);
  int colourful = 0;
  for (int y = pixels.top; y < pixels.bottom; ++y) {
    for (int x = pixels.left; x < pixels.right; ++x) {
      colourful += page.Colourful(x, y);
    }
  }
  return colourful;
}

TEST(SlipPrinterTest, PrintsEmojiInColourWithoutMissingGlyphs) {
  if (!HaveColourEmoji()) {
    GTEST_SKIP() << "no colour emoji font: install fonts-noto-color-emoji";
  }
  const std::string name = "Anna \U0001F384";
  // Laid out as a slip lays out a name, the emoji has a glyph.
  const GObjectPtr<PangoContext> context = PrintContext();
  const GObjectPtr<PangoLayout> layout = CentredLayout(context.get());
  const FontPtr font = Font("Sans Bold");
  Fit(layout.get(), name, font.get(), 24, 200, 60);
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
  // And prints in colour: the message is otherwise all grey.
  const SlipLayout a4(595.276, 841.89);
  const Rect message = SlipLayout::Message(a4.Slip(0));
  const SlipNames plain[] = {{"Bert", "Anna", "a tree"}};
  const SlipNames emoji[] = {{"Bert", name, "a \U0001F384"}};
  EXPECT_EQ(ColourIn(SlipPicture(a4, plain), message), 0);
  EXPECT_GT(ColourIn(SlipPicture(a4, emoji), message), 100);
}

// A list of wishes that fits a slip only in small type.
std::string ManyWishes() {
  std::string many = "a red scarf";
  while (many.size() < 360) many += ", a book of winter poems, dark chocolate";
  return many;
}

// A list of wishes too long for a slip at any size that can be read.
std::string TooManyWishes() {
  std::string too_many;
  while (too_many.size() < 3000) too_many += ManyWishes();
  return too_many;
}

// Wishes go under the receiver's name, inside, as large as they fit: a
// long list is whole in small type. (An ellipsized list is still whole in
// the PDF's text.)
TEST(SlipPrinterTest, PrintsTheWishesUnderTheName) {
  const std::string many = ManyWishes(), too_many = TooManyWishes();
  const SlipLayout a4(595.276, 841.89);
  const SlipNames slips[] = {{"Anna", "Bert", "socks"},
                             {"Bert", "Carla", many},
                             {"Carla", "Dora", too_many},
                             {"Dora", "Anna", ""}};
  const std::string note = "Budget 20 EUR";
  TempDir dir;
  WriteSlipPdf(dir / "slips.pdf", a4, slips, note);
  const std::vector<Word> words = WordsOn(dir / "slips.pdf", 0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(slips[i].receiver);
    const Rect slip = a4.Slip(i);
    const Rect message = SlipLayout::Message(slip);
    const std::string inside = Squeezed(TextIn(dir / "slips.pdf", 0, message));
    EXPECT_EQ(inside,
              "YouaretheSecretSantaof" +
                  Squeezed(std::string(slips[i].receiver) +
                           (slips[i].wishes.empty() ? "" : "Their wishes:") +
                           std::string(slips[i].wishes) + note));
    // Shown whole, each word takes room for each of its characters; an
    // ellipsis stands for many in the room of one.
    const bool whole = std::all_of(words.begin(), words.end(), [&](auto& w) {
      return w.box.y < message.y || w.box.y > message.bottom() ||
             w.box.x < slip.x || w.box.x > slip.right() ||
             w.box.width >= Characters(w.text);
    });
    EXPECT_EQ(whole, slips[i].wishes.size() < 1000);
    EXPECT_EQ(Squeezed(TextIn(dir / "slips.pdf", 0, SlipLayout::Flap(slip))),
              "");
    EXPECT_EQ(Squeezed(TextIn(dir / "slips.pdf", 0, SlipLayout::Front(slip))),
              Squeezed(std::string(slips[i].giver) + "Open in private"));
  }
}

// However many, what the wishes print stays inside the message, 5 points
// clear of its folds.
TEST(SlipPrinterTest, PrintsTheWishesInsideTheMessageOnly) {
  const SlipLayout a4(595.276, 841.89);
  const std::string one_long_word(4000, 'w'), too_many = TooManyWishes();
  const SlipNames slips[] = {{"Anna", "Bert", "socks"},
                             {"Bert", "Carla", one_long_word},
                             {"Carla", "Dora", too_many}};
  SlipNames without[3];
  for (int i = 0; i < 3; ++i) without[i] = {slips[i].giver, slips[i].receiver};
  const std::string_view note = "Budget 20 EUR";
  const SlipPicture with_wishes(a4, slips, note),
      without_wishes(a4, without, note);
  int inside_message = 0, elsewhere = 0;
  for (int y = 0; y < with_wishes.height(); ++y) {
    for (int x = 0; x < with_wishes.width(); ++x) {
      if (with_wishes.Rgb(x, y) == without_wishes.Rgb(x, y)) continue;
      bool in = false;
      for (int i = 0; i < 3; ++i) {
        const Rect message = SlipLayout::Message(a4.Slip(i));
        const Pixels box = PixelsOf(
            {message.x, message.y + 5, message.width, message.height - 10});
        in = in ||
             (x >= box.left && x < box.right && y >= box.top && y < box.bottom);
      }
      ++(in ? inside_message : elsewhere);
    }
  }
  EXPECT_GT(inside_message, 0);
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace frostle
