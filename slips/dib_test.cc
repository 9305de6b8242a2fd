// SPDX-License-Identifier: MIT
#include "slips/dib.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace frostle {
namespace {

// Gives the low size bytes of value, lowest first, so 40 in four bytes is 28 00 00 00. A negative
// number passed in wraps to its two's complement, which is how InfoHeader stores a height of -1.
// The size must not exceed 4, as a shift by 32 bits is undefined.
std::string LittleEndian(uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string InfoHeader(int32_t width, int32_t height, int bits,
                       uint32_t colours, uint32_t compression = 0) {
  // The fields add up to the 40 bytes that the first one states. The 12 zero bytes cover offsets
  // 20 to 31, which the reader skips, and put the colour count at offset 32, where ReadDibHeader
  // looks for it.
  return LittleEndian(40, 4) + LittleEndian(width, 4) +
         LittleEndian(height, 4) + LittleEndian(1, 2) + LittleEndian(bits, 2) +
         LittleEndian(compression, 4) + std::string(12, '\0') +
         LittleEndian(colours, 4) + std::string(4, '\0');
}

// A palette of red-green-blue colours, stored blue first.
std::string Palette(const std::vector<uint32_t>& colours) {
  std::string bytes;
  // Each entry takes four bytes, the last unused: kRed becomes 00 00 FF 00.
  for (uint32_t rgb : colours) bytes += LittleEndian(rgb, 3) + '\0';
  return bytes;
}

std::string BmpFile(const std::string& info, const std::string& palette,
                    const std::string& pixels) {
  // The file header takes 14 bytes, so with a 40-byte info header and three colours the pixels
  // start at 14 + 40 + 12 = 66. The reader finds this number at offset 10.
  const size_t pixels_at = 14 + info.size() + palette.size();
  return "BM" + LittleEndian(pixels_at + pixels.size(), 4) +
         std::string(4, '\0') + LittleEndian(pixels_at, 4) + info + palette +
         pixels;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

TEST(DecodeBmpFileTest, ReadsEachDepthBottomRowFirst) {
  const std::string three = Palette({kRed, kGreen, kBlue});
  // Pixel bytes are given with their length, since a zero byte would otherwise end the string.
  // Within a byte the leftmost pixel has the highest bits: 0x21 at 4 bits is index 2, then 1, so
  // blue, then green. At 1 bit, 80 80 sets pixels 0 and 8, the blue ones.
  const struct {
    const char* name;
    std::string file;
    int width, height;
    std::vector<uint8_t> pixels;  // top row first
  } cases[] = {
      // Rows padded to 4 bytes; the bottom row comes first.
      {"8 bits",
       BmpFile(InfoHeader(3, 2, 8, 3), three,
               std::string("\2\1\0\0\0\1\2\0", 8)),
       3,
       2,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0}},
      {"4 bits",
       BmpFile(InfoHeader(3, 1, 4, 3), three, std::string("\x21\x00\0\0", 4)),
       3,
       1,
       {0, 0, 255, 0, 255, 0, 255, 0, 0}},
      // Nine pixels cross a byte; 0 colours means all that the bits allow.
      {"1 bit",
       BmpFile(InfoHeader(9, 1, 1, 0), Palette({kRed, kBlue}),
               std::string("\x80\x80\0\0", 4)),
       9,
       1,
       {0, 0,   255, 255, 0,   0, 255, 0,   0, 255, 0, 0, 255, 0,
        0, 255, 0,   0,   255, 0, 0,   255, 0, 0,   0, 0, 255}},
      {"24 bits",
       BmpFile(InfoHeader(1, 1, 24, 0), "", std::string("\x30\x20\x10\0", 4)),
       1,
       1,
       {0x10, 0x20, 0x30}},
      {"index beyond the palette",
       BmpFile(InfoHeader(1, 1, 8, 1), Palette({kRed}),
               std::string("\5\0\0\0", 4)),
       1,
       1,
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = DecodeBmpFile(c.file);
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    EXPECT_FALSE(bitmap.has_alpha);
    EXPECT_EQ(bitmap.pixels, c.pixels);
  }
}

TEST(DecodeIconBitmapTest, TakesTransparencyFromTheMask) {
  // 2 x 2 at 4 bits; the header counts colour and mask rows. The mask
  // hides the bottom left and the top right pixel.
  const std::string bitmap =
      InfoHeader(2, 4, 4, 0) + Palette({kRed, kGreen, kBlue}) +
      std::string(4 * 13, '\0') + std::string("\x01\0\0\0\x12\0\0\0", 8) +
      std::string("\x80\0\0\0\x40\0\0\0", 8);
  // A colour count of 0 means 16 entries at 4 bits, so the palette is filled up with 13 empty
  // ones; otherwise the pixels would be sought too far on. The bottom row 01 is red, green and the
  // top row 12 is green, blue. Mask bytes 80 and 40 hide the left and the right pixel of their
  // rows, which keep their colour but get alpha 0.
  const Bitmap decoded = DecodeIconBitmap(bitmap);
  EXPECT_EQ(decoded.width, 2);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_TRUE(decoded.has_alpha);
  EXPECT_EQ(decoded.pixels,
            (std::vector<uint8_t>{0, 255, 0, 255, 0, 0, 255, 0,  //
                                  255, 0, 0, 0, 0, 255, 0, 255}));
}

TEST(DecodeBmpFileTest, RefusesWhatItCannotReadNamingTheFault) {
  const std::string palette = Palette({kRed});
  const std::string pixel("\0\0\0\0", 4);
  // Each file breaks one rule. The 22-byte one has 8 bytes left after the file header, too few for
  // an info header. Of those cut short, one has a single row of the two it states, and one claims
  // two colours where there is room for one before the pixels. The huge one must be refused before
  // memory for its pixels is asked for.
  const struct {
    std::string file, fault;
  } cases[] = {
      {"GIF89a", "not a BMP file"},
      {"BM" + std::string(20, '\0'), "bitmap header cut short"},
      {BmpFile(InfoHeader(1, 1, 8, 1, 1), palette, pixel),
       "not an uncompressed bottom-up bitmap"},
      {BmpFile(InfoHeader(1, -1, 8, 1), palette, pixel),
       "not an uncompressed bottom-up bitmap"},
      {BmpFile(InfoHeader(0, 1, 8, 1), palette, pixel),
       "not an uncompressed bottom-up bitmap"},
      {BmpFile(InfoHeader(1, 1, 16, 0), "", pixel),
       "bits per pixel other than 1, 4, 8 or 24"},
      {BmpFile(InfoHeader(1, 1, 1, 3), Palette({kRed, kRed, kRed}), pixel),
       "palette larger than the bits allow"},
      {BmpFile(InfoHeader(1, 2, 8, 1), palette, pixel), "bitmap cut short"},
      {BmpFile(InfoHeader(1, 1, 8, 2), palette, pixel), "bitmap cut short"},
      {BmpFile(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0), "", pixel),
       "bitmap cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    try {
      DecodeBmpFile(c.file);
      // Reached only when nothing was thrown; without it a file wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.fault);
    }
  }
}

}  // namespace
}  // namespace frostle
