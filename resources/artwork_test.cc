// Checks the committed pictures and icons: their formats byte by byte, and
// that gdk-pixbuf, which shows them, loads each one.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

#include "draw/test_util.h"
#include "ui/icon_file.h"

namespace frostle {
namespace {

const std::string kResources = FROSTLE_RESOURCES_DIR;

uint32_t Read(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]))
             << (8 * i);
  }
  return value;
}

// The file-header-less part of a BMP: info header, palette, pixels.
struct Dib {
  uint32_t header_size, width, height, planes, bits, compression, colours;
};

Dib ReadDib(const std::string& bytes, size_t at) {
  return {Read(bytes, at, 4),      Read(bytes, at + 4, 4),
          Read(bytes, at + 8, 4),  Read(bytes, at + 12, 2),
          Read(bytes, at + 14, 2), Read(bytes, at + 16, 4),
          Read(bytes, at + 32, 4)};
}

// A pixbuf from bytes through a loader, or null.
GdkPixbuf* LoadPixbuf(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(
      loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
      nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf =
      written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

// Red, green, blue and alpha (255 without alpha) of one pixel.
std::vector<int> PixelAt(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) +
                    y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(pixbuf) ? p[3] : 255};
}

struct PictureCase {
  const char* file;
  uint32_t width, height, colours;
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsAnUncompressedPalettedBmpOnThePlainBackground) {
  const PictureCase& c = GetParam();
  const std::string bytes = ReadFileBytes(kResources + "/" + c.file);
  ASSERT_EQ(bytes.substr(0, 2), "BM");
  ASSERT_EQ(Read(bytes, 2, 4), bytes.size());
  const Dib dib = ReadDib(bytes, 14);
  EXPECT_EQ(dib.header_size, 40u);
  EXPECT_EQ(dib.width, c.width);
  EXPECT_EQ(dib.height, c.height);
  EXPECT_EQ(dib.planes, 1u);
  EXPECT_EQ(dib.bits, 8u);
  EXPECT_EQ(dib.compression, 0u);
  EXPECT_EQ(dib.colours, c.colours);
  const uint32_t pixels_at = Read(bytes, 10, 4);
  const uint32_t stride = (c.width + 3) / 4 * 4;
  ASSERT_EQ(pixels_at, 14 + 40 + 4 * c.colours);
  ASSERT_EQ(bytes.size(), pixels_at + stride * c.height);
  for (size_t i = pixels_at; i < bytes.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(bytes[i]), c.colours) << "byte " << i;
  }

  GdkPixbuf* pixbuf = LoadPixbuf(bytes);
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), static_cast<int>(c.width));
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), static_cast<int>(c.height));
  const int right = c.width - 1, bottom = c.height - 1;
  for (auto [x, y] :
       {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
    EXPECT_EQ(PixelAt(pixbuf, x, y), (std::vector<int>{254, 255, 255, 255}))
        << x << "," << y;
  }
  g_object_unref(pixbuf);
}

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
    const Dib dib = ReadDib(file, 22);
    EXPECT_EQ(dib.header_size, 40u) << "a BMP image, not PNG";
    EXPECT_EQ(dib.width, static_cast<uint32_t>(image.width));
    EXPECT_EQ(dib.height, 2u * image.width) << "colours and mask";
    EXPECT_EQ(dib.compression, 0u);
    const uint32_t side = image.width;
    const uint32_t colours_size = (side * dib.bits + 31) / 32 * 4 * side;
    const uint32_t mask_size = (side + 31) / 32 * 4 * side;
    EXPECT_EQ(file.size(),
              22 + 40 + 4 * (1u << dib.bits) + colours_size + mask_size);

    GdkPixbuf* pixbuf = LoadPixbuf(file);
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), image.width);
    EXPECT_EQ(PixelAt(pixbuf, 0, 0)[3], 0) << "the corner is transparent";
    EXPECT_EQ(PixelAt(pixbuf, side / 2, side / 2)[3], 255);
    g_object_unref(pixbuf);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                       {48, 8}, {32, 8}, {16, 8}, {48, 4}, {32, 4}, {16, 4}}));
}

TEST(IconTest, DesktopIconsArePngsWithAlphaAtEverySize) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::string path = kResources + "/icons/hicolor/" + side + "x" +
                             side + "/apps/frostle-it.png";
    const std::string bytes = ReadFileBytes(path);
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

}  // namespace
}  // namespace frostle
