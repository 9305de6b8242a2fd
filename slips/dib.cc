// SPDX-License-Identifier: MIT
#include "slips/dib.h"

#include <array>
#include <stdexcept>

namespace frostle {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// The bytes of one stored row of width pixels of bits each: rows fill
// whole 32-bit words.
size_t RowSize(int width, int bits) {
  return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

void Check(bool holds, const char* fault) {
  if (!holds) throw std::runtime_error(fault);
}

// Checks that header describes a picture of rows rows that this reader
// decodes.
void CheckHeader(const DibHeader& header, int32_t rows) {
  Check(header.header_size >= kInfoHeaderSize && header.planes == 1 &&
            header.width > 0 && rows > 0 && header.compression == 0,
        "not an uncompressed bottom-up bitmap");
  const int bits = header.bits_per_pixel;
  Check(bits == 1 || bits == 4 || bits == 8 || bits == 24,
        "bits per pixel other than 1, 4, 8 or 24");
  Check(bits == 24 || header.colours_used <= (1u << bits),
        "palette larger than the bits allow");
}

// The entries of the palette of a checked header.
size_t PaletteSize(const DibHeader& header) {
  if (header.bits_per_pixel == 24) return 0;
  return header.colours_used ? header.colours_used
                             : 1u << header.bits_per_pixel;
}

// The colour index of pixel x of row or, at 24 bits, its colour as
// 0xRRGGBB (stored blue first).
uint32_t Sample(std::string_view row, int bits, int x) {
  if (bits == 24) return ReadLittleEndian(row, 3 * static_cast<size_t>(x), 3);
  const size_t bit = static_cast<size_t>(x) * bits;
  const auto byte = static_cast<unsigned char>(row[bit / 8]);
  return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Decodes rows rows of a checked header's picture, its palette at
// palette_at and its pixels at pixels_at in bytes, followed by a
// transparency mask if with_mask.
Bitmap Decode(std::string_view bytes, const DibHeader& header, int rows,
              size_t palette_at, size_t pixels_at, bool with_mask) {
  const int bits = header.bits_per_pixel;
  const size_t colours = PaletteSize(header);
  const size_t row_size = RowSize(header.width, bits);
  const size_t mask_row_size = with_mask ? RowSize(header.width, 1) : 0;
  Check(palette_at + 4 * colours <= pixels_at && pixels_at <= bytes.size() &&
            static_cast<size_t>(rows) <=
                (bytes.size() - pixels_at) / (row_size + mask_row_size),
        "bitmap cut short");
  // The colour of each index as 0xRRGGBB; an index beyond the palette is
  // black.
  std::array<uint32_t, 256> palette{};
  for (size_t i = 0; i < colours; ++i) {
    palette[i] = ReadLittleEndian(bytes, palette_at + 4 * i, 3);
  }
  Bitmap bitmap{header.width, rows, with_mask, {}};
  bitmap.pixels.resize((with_mask ? 4 : 3) * size_t{1} * header.width * rows);
  uint8_t* out = bitmap.pixels.data();
  for (int y = 0; y < rows; ++y) {
    // Rows are stored bottom first, the mask's after the colours'.
    const size_t stored = static_cast<size_t>(rows - 1 - y);
    const auto row = bytes.substr(pixels_at + stored * row_size);
    const auto mask =
        bytes.substr(pixels_at + row_size * rows + stored * mask_row_size);
    for (int x = 0; x < header.width; ++x) {
      const uint32_t sample = Sample(row, bits, x);
      const uint32_t bgr = bits == 24 ? sample : palette[sample];
      *out++ = static_cast<uint8_t>(bgr >> 16);
      *out++ = static_cast<uint8_t>(bgr >> 8);
      *out++ = static_cast<uint8_t>(bgr);
      if (with_mask) *out++ = Sample(mask, 1, x) ? 0 : 255;
    }
  }
  return bitmap;
}

}  // namespace

uint32_t ReadLittleEndian(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]))
             << (8 * i);
  }
  return value;
}

DibHeader ReadDibHeader(std::string_view bytes, size_t at) {
  Check(at <= bytes.size() && bytes.size() - at >= kInfoHeaderSize,
        "bitmap header cut short");
  return {ReadLittleEndian(bytes, at, 4),
          static_cast<int32_t>(ReadLittleEndian(bytes, at + 4, 4)),
          static_cast<int32_t>(ReadLittleEndian(bytes, at + 8, 4)),
          static_cast<uint16_t>(ReadLittleEndian(bytes, at + 12, 2)),
          static_cast<uint16_t>(ReadLittleEndian(bytes, at + 14, 2)),
          ReadLittleEndian(bytes, at + 16, 4),
          ReadLittleEndian(bytes, at + 32, 4)};
}

Bitmap DecodeBmpFile(std::string_view file) {
  Check(file.size() >= kFileHeaderSize && file.substr(0, 2) == "BM",
        "not a BMP file");
  const DibHeader header = ReadDibHeader(file, kFileHeaderSize);
  CheckHeader(header, header.height);
  return Decode(file, header, header.height,
                kFileHeaderSize + header.header_size,
                ReadLittleEndian(file, 10, 4), false);
}

Bitmap DecodeIconBitmap(std::string_view bitmap) {
  const DibHeader header = ReadDibHeader(bitmap, 0);
  // The header's height counts the rows of the colours and of the mask.
  CheckHeader(header, header.height / 2);
  return Decode(bitmap, header, header.height / 2, header.header_size,
                header.header_size + 4 * PaletteSize(header), true);
}

}  // namespace frostle
