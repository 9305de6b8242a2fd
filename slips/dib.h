// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_DIB_H_
#define FROSTLE_SLIPS_DIB_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frostle {

// The unsigned little-endian number of size bytes (1 to 4) at at in bytes,
// which must hold them.
uint32_t ReadLittleEndian(std::string_view bytes, size_t at, size_t size);

// The info header of a device-independent bitmap, as BMP files and icon
// images store it.
struct DibHeader {
  uint32_t header_size;
  int32_t width;
  int32_t height;  // rows stored bottom first when positive
  uint16_t planes;
  uint16_t bits_per_pixel;
  uint32_t compression;
  uint32_t colours_used;  // 0: as many as the bits allow
};

// Reads the info header at at. Throws std::runtime_error when bytes end
// before it does.
DibHeader ReadDibHeader(std::string_view bytes, size_t at);

// A decoded picture: rows top first, each pixel red, green, blue and, with
// has_alpha, alpha (255 opaque), one byte each.
struct Bitmap {
  int width = 0;
  int height = 0;
  bool has_alpha = false;
  std::vector<uint8_t> pixels;
};

// Decodes a BMP file, uncompressed, of 1, 4 or 8 bits a pixel with a
// palette or of 24 bits; the picture is opaque. Throws std::runtime_error
// naming the fault when the file is not one of these or is cut short.
Bitmap DecodeBmpFile(std::string_view file);

// Decodes the bitmap of one icon image (its colours, then its transparency
// mask, which the header's height counts too), of 1, 4 or 8 bits a pixel
// with a palette or of 24 bits. Throws std::runtime_error naming the fault
// when it is not one of these or is cut short.
Bitmap DecodeIconBitmap(std::string_view bitmap);

}  // namespace frostle

#endif  // FROSTLE_SLIPS_DIB_H_
