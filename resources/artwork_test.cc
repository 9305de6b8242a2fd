// SPDX-License-Identifier: MIT
// Checks the committed pictures and icons: their formats byte by byte, that
// gdk-pixbuf loads each one and the program's own decoding shows the same,
// and that the script in src/ makes them from their sources.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "slips/dib.h"
#include "testing/test_util.h"
#include "ui/icon_file.h"

namespace frostle {
namespace {

// Takes each committed file through two kinds of check. Header fields and file sizes are compared
// with values worked out from the format, then LoadPixbuf decodes the bytes so that chosen pixels,
// and for the BMP and ICO images the whole picture, can be compared. PackedPixels and PixelAt keep
// the row padding of a pixbuf out of these comparisons. The last test runs the script into a
// temporary folder and compares what it finds there with the committed files. A pixbuf from
// LoadPixbuf belongs to its caller, who has to unref it.
const std::string kResources = FROSTLE_RESOURCES_DIR;

// A pixbuf from bytes through a loader, or null.
GdkPixbuf* LoadPixbuf(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(
      loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
      nullptr);
  // Closing tells the loader that no more bytes follow, so a file that is cut short can fail here
  // even though the write succeeded.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf =
      written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns the pixbuf it returns; this extra reference keeps the pixbuf alive when the
  // loader is released on the next line.
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

// The pixels of pixbuf, rows top first without padding, as a Bitmap holds
// them.
std::vector<uint8_t> PackedPixels(GdkPixbuf* pixbuf) {
  const size_t row = static_cast<size_t>(gdk_pixbuf_get_width(pixbuf)) *
                     gdk_pixbuf_get_n_channels(pixbuf);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    // Rows start a rowstride apart, which may be more than the bytes of their pixels, so each row
    // is copied by itself and without its padding.
    const guchar* start =
        gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf);
    pixels.insert(pixels.end(), start, start + row);
  }
  return pixels;
}

// Checks that the program's own decoding of a picture shows what
// gdk-pixbuf's does.
void ExpectSameAsGdkPixbuf(const Bitmap& ours, GdkPixbuf* pixbuf) {
  EXPECT_EQ(ours.width, gdk_pixbuf_get_width(pixbuf));
  EXPECT_EQ(ours.height, gdk_pixbuf_get_height(pixbuf));
  EXPECT_EQ(ours.has_alpha, bool(gdk_pixbuf_get_has_alpha(pixbuf)));
  // Compared inside EXPECT_TRUE so that a failure prints this short text and not two long lists of
  // bytes.
  EXPECT_TRUE(ours.pixels == PackedPixels(pixbuf)) << "the pixels differ";
}

// Red, green, blue and alpha (255 without alpha) of one pixel.
std::vector<int> PixelAt(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) +
                    y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  // Without alpha a pixel has three bytes, and p[3] would belong to the next pixel or lie past the
  // end.
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(pixbuf) ? p[3] : 255};
}

// One picture file with the size and the number of palette entries it must have.
struct PictureCase {
  const char* file;
  uint32_t width, height, colours;
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsAnUncompressedPalettedBmpOnThePlainBackground) {
  const PictureCase& c = GetParam();
  const std::string bytes = ReadFileBytes(kResources + "/" + c.file);
  ASSERT_EQ(bytes.substr(0, 2), "BM");
  // A BMP file header stores the length of the whole file in the four bytes from offset 2.
  ASSERT_EQ(ReadLittleEndian(bytes, 2, 4), bytes.size());
  // The file header takes 14 bytes, so the bitmap header starts there.
  const DibHeader dib = ReadDibHeader(bytes, 14);
  EXPECT_EQ(dib.header_size, 40u);
  EXPECT_EQ(dib.width, static_cast<int32_t>(c.width));
  EXPECT_EQ(dib.height, static_cast<int32_t>(c.height));
  EXPECT_EQ(dib.planes, 1u);
  EXPECT_EQ(dib.bits_per_pixel, 8u);
  EXPECT_EQ(dib.compression, 0u);
  EXPECT_EQ(dib.colours_used, c.colours);
  const uint32_t pixels_at = ReadLittleEndian(bytes, 10, 4);
  // BMP rows are padded to a multiple of four bytes: a width of 159 gives 160, and 126 gives 128.
  const uint32_t stride = (c.width + 3) / 4 * 4;
  // The pixels follow the two headers and a palette of four bytes per colour: 14 + 40 + 4 * 16 =
  // 118 for 16 colours, 1078 for 256.
  ASSERT_EQ(pixels_at, 14 + 40 + 4 * c.colours);
  ASSERT_EQ(bytes.size(), pixels_at + stride * c.height);
  // Each byte is an index into the palette, row padding included, so one at or above the number of
  // colours would point past its end. With 256 colours no byte can fail.
  for (size_t i = pixels_at; i < bytes.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(bytes[i]), c.colours) << "byte " << i;
  }

  GdkPixbuf* pixbuf = LoadPixbuf(bytes);
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), static_cast<int>(c.width));
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), static_cast<int>(c.height));
  const int right = c.width - 1, bottom = c.height - 1;
  // The four corners stand for the background, which must have this exact colour.
  for (auto [x, y] :
       {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
    EXPECT_EQ(PixelAt(pixbuf, x, y), (std::vector<int>{254, 255, 255, 255}))
        << x << "," << y;
  }
  ExpectSameAsGdkPixbuf(DecodeBmpFile(bytes), pixbuf);
  g_object_unref(pixbuf);
}

// Test names may not hold a dot, so the first five letters of the file name are used: santa and
// prese. A new file needs five other letters or digits at its start, as names must differ.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureTest,
    ::testing::Values(PictureCase{"santa.bmp", 159, 206, 16},
                      PictureCase{"presents.bmp", 126, 99, 256}),
    [](const auto& info) { return std::string(info.param.file).substr(0, 5); });

TEST(IconTest, HoldsSixMaskedBmpImagesThatGdkPixbufLoads) {
  const std::vector<IconImage> images =
      SplitIconFile(ReadFileBytes(kResources + "/frostle-it.ico"));
  std::vector<std::pair<int, int>> sizes;
  for (const IconImage& image : images) {
    SCOPED_TRACE(std::to_string(image.width) + "@" +
                 std::to_string(image.bits_per_pixel));
    sizes.push_back({image.width, image.bits_per_pixel});
    EXPECT_EQ(image.height, image.width);
    const std::string& file = image.as_icon_file;
    const DibHeader dib = ReadDibHeader(image.bitmap(), 0);
    EXPECT_EQ(dib.header_size, 40u) << "a BMP image, not PNG";
    EXPECT_EQ(dib.width, image.width);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // side.
    EXPECT_EQ(dib.height, 2 * image.width) << "colours and mask";
    EXPECT_EQ(dib.compression, 0u);
    const uint32_t side = image.width;
    // Rows are padded to 32 bits. For side 48 at 4 bits, 192 bits make 24 bytes a row and 1152 in
    // all; the mask's 48 bits make 8 bytes a row and 384 in all.
    const uint32_t colours_size =
        (side * dib.bits_per_pixel + 31) / 32 * 4 * side;
    const uint32_t mask_size = (side + 31) / 32 * 4 * side;
    // The 22 bytes are the icon file's header of 6 and one directory entry of 16. With the palette
    // of 16 colours, the 48 pixel image comes to 22 + 40 + 64 + 1152 + 384 = 1662.
    EXPECT_EQ(file.size(), 22 + 40 + 4 * (1u << dib.bits_per_pixel) +
                               colours_size + mask_size);

    GdkPixbuf* pixbuf = LoadPixbuf(file);
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), image.width);
    EXPECT_EQ(PixelAt(pixbuf, 0, 0)[3], 0) << "the corner is transparent";
    EXPECT_EQ(PixelAt(pixbuf, side / 2, side / 2)[3], 255);
    ExpectSameAsGdkPixbuf(DecodeIconBitmap(image.bitmap()), pixbuf);
    g_object_unref(pixbuf);
  }
  // The order counts as well: the images with 8 bits come first, and in each group the largest
  // leads.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                       {48, 8}, {32, 8}, {16, 8}, {48, 4}, {32, 4}, {16, 4}}));
}

TEST(IconTest, DesktopIconsArePngsWithAlphaAtEverySize) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::string path = kResources + "/icons/hicolor/" + side + "x" +
                             side + "/apps/frostle-it.png";
    const std::string bytes = ReadFileBytes(path);
    // The first byte of a PNG file is 0x89, so the letters start at offset 1.
    ASSERT_EQ(bytes.substr(1, 3), "PNG") << path;
    GdkPixbuf* pixbuf = LoadPixbuf(bytes);
    ASSERT_NE(pixbuf, nullptr) << path;
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), size);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
    EXPECT_EQ(PixelAt(pixbuf, 0, 0)[3], 0) << path;
    g_object_unref(pixbuf);
  }
}

// The output of command, or "" when it cannot run.
std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    // Reads until the command closes its output, so the command cannot get stuck on a full pipe
    // before pclose waits for it.
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
      output.append(buffer, got);
    }
    // A failing command gives "" whatever it printed. One that succeeds without printing gives ""
    // too, so callers need a command that prints something.
    if (pclose(pipe) != 0) output.clear();
  }
  return output;
}

// The images of a picture or icon file: one, or one per icon image.
std::vector<GdkPixbuf*> Decode(const std::filesystem::path& file) {
  // The list may hold nulls for images that do not load, and the caller owns the others.
  const std::string bytes = ReadFileBytes(file);
  std::vector<GdkPixbuf*> images;
  if (file.extension() == ".ico") {
    for (const IconImage& image : SplitIconFile(bytes)) {
      images.push_back(LoadPixbuf(image.as_icon_file));
    }
  } else {
    images.push_back(LoadPixbuf(bytes));
  }
  return images;
}

// The share of pixels of a and b, of the same size, that differ by more
// than a small step in some channel.
double ShareOfPixelsThatDiffer(GdkPixbuf* a, GdkPixbuf* b) {
  const int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::vector<int> pa = PixelAt(a, x, y), pb = PixelAt(b, x, y);
      for (size_t c = 0; c < pa.size(); ++c) {
        // A channel may be off by up to 48 of 255. The break counts a pixel once however many of
        // its channels differ.
        if (std::abs(pa[c] - pb[c]) > 48) {
          ++differing;
          break;
        }
      }
    }
  }
  return double(differing) / (width * height);
}

// Regenerates the artwork and compares it with the committed files: byte
// for byte with the rsvg-convert that made them, else pixel by pixel within
// a small tolerance, as another rsvg-convert smooths edges a little
// differently.
TEST(ArtworkTest, RegeneratesFromItsSources) {
  const std::string version = OutputOf("rsvg-convert --version 2>/dev/null");
  if (version.empty() || OutputOf("python3 --version").empty()) {
    GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin) and python3";
  }
  const std::string recorded =
      ReadFileBytes(kResources + "/src/rsvg-convert-version");
  // Only the first line of the recorded version is looked for, so a line break at the end of that
  // file does not matter.
  const bool same_renderer = version.find(recorded.substr(
                                 0, recorded.find('\n'))) != std::string::npos;
  TempDir out;
  // The added echo gives output to test for: it runs only if the script succeeds, which may itself
  // print nothing.
  ASSERT_FALSE(OutputOf(kResources + "/src/make-artwork.py " + out.path() +
                        " && echo made")
                   .empty());
  std::cout << (same_renderer ? "comparing byte for byte"
                              : "comparing pixels: " + version)
            << std::endl;
  int compared = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(out.path())) {
    if (!entry.is_regular_file()) continue;
    const auto relative = entry.path().lexically_relative(out.path());
    SCOPED_TRACE(relative.string());
    // The script's output has the same folder layout as the resources, so the relative path leads
    // to the committed counterpart.
    const auto committed = std::filesystem::path(kResources) / relative;
    ++compared;
    if (same_renderer) {
      EXPECT_TRUE(ReadFileBytes(entry.path()) == ReadFileBytes(committed));
      continue;
    }
    const std::vector<GdkPixbuf*> made = Decode(entry.path());
    const std::vector<GdkPixbuf*> kept = Decode(committed);
    ASSERT_EQ(made.size(), kept.size());
    for (size_t i = 0; i < made.size(); ++i) {
      // Comes before the sizes are read, as Decode gives null for an image that did not load.
      ASSERT_TRUE(made[i] && kept[i]);
      // ShareOfPixelsThatDiffer takes its bounds from the first image alone, so the sizes must
      // agree before it reads the second.
      ASSERT_EQ(gdk_pixbuf_get_width(made[i]), gdk_pixbuf_get_width(kept[i]));
      ASSERT_EQ(gdk_pixbuf_get_height(made[i]), gdk_pixbuf_get_height(kept[i]));
      // For a 16 by 16 icon, 3% of 256 pixels is 7.68, so 7 differing pixels pass and 8 fail.
      EXPECT_LE(ShareOfPixelsThatDiffer(made[i], kept[i]), 0.03);
      g_object_unref(made[i]);
      g_object_unref(kept[i]);
    }
  }
  // The loop sees only what the script made, so without this count a file it no longer makes would
  // go unnoticed. Adding artwork means raising the number.
  EXPECT_EQ(compared, 11) << "3 pictures and icons, 8 desktop icons";
}

}  // namespace
}  // namespace frostle
