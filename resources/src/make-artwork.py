#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the program's pictures and icons from the SVG sources beside this file.

    resources/src/make-artwork.py [OUTPUT_FOLDER]

Writes into OUTPUT_FOLDER (default: resources/):
  santa.bmp          159 x 206, 8 bits per pixel, 16-colour palette
  presents.bmp       126 x 99, 8 bits per pixel, 256-colour palette
  frostle-it.ico     48, 32 and 16 pixels, each at 8 and at 4 bits per pixel,
                     BMP images with AND masks
  icons/hicolor/NxN/apps/frostle-it.png   desktop icons with alpha

Needs python3 and rsvg-convert (Debian: librsvg2-bin). The same sources give
byte-identical files.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BACKGROUND = (254, 255, 255)
DESKTOP_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The Santa picture's 16 colours: its flat colours and the blends that its
# smoothed outlines need, so that edges stay clean without dithering.
SANTA_PALETTE = [
    BACKGROUND, (255, 255, 255), (214, 214, 214), (140, 140, 140),
    (26, 26, 26), (200, 16, 46), (120, 20, 34), (228, 132, 148),
    (247, 201, 164), (236, 140, 126), (31, 138, 59), (80, 80, 80),
    (242, 193, 46), (140, 112, 36), (160, 120, 100), (232, 200, 200),
]

# The 16 colours of the 4-bit icons.
ICON_PALETTE_16 = [
    (0, 0, 0), (42, 30, 20), (255, 255, 255), (216, 30, 44),
    (140, 20, 30), (255, 138, 31), (47, 111, 219), (34, 160, 69),
    (20, 90, 40), (255, 210, 63), (128, 128, 128), (200, 200, 200),
    (240, 150, 150), (150, 190, 240), (150, 210, 160), (255, 200, 140),
]


def render(svg, size=None):
    """Renders svg with rsvg-convert; returns (width, height, RGBA rows)."""
    command = ["rsvg-convert", os.path.join(HERE, svg)]
    if size:
        command += ["-w", str(size), "-h", str(size)]
    png = subprocess.run(command, check=True, capture_output=True).stdout
    return read_png(png)


def read_png(data):
    """Decodes an 8-bit RGBA, non-interlaced PNG as rsvg-convert writes it."""
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(
                ">IIBBBBB", chunk)
            assert (depth, colour, interlace) == (8, 6, 0), "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], None
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x] if previous else 0
            corner = previous[x - 4] if previous and x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + guess) & 255
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return width, height, rows


def on_background(rows):
    """Blends RGBA rows over the pictures' background colour."""
    def blend(pixel):
        r, g, b, a = pixel
        if a == 0:
            return BACKGROUND
        # rsvg-convert writes straight (not premultiplied) alpha.
        return tuple((c * a + k * (255 - a) + 127) // 255
                     for c, k in zip((r, g, b), BACKGROUND))
    return [[blend(p) for p in row] for row in rows]


def median_cut(colours, count):
    """A palette of at most count colours for a {colour: pixels} histogram."""
    boxes = [sorted(colours.items())]
    while len(boxes) < count:
        def spread(box):
            if len(box) < 2:
                return -1
            return max(max(c[0][i] for c in box) - min(c[0][i] for c in box)
                       for i in range(3)) * sum(n for _, n in box)
        widest = max(range(len(boxes)), key=lambda i: spread(boxes[i]))
        box = boxes[widest]
        if spread(box) <= 0:
            break
        channel = max(range(3), key=lambda i: max(c[0][i] for c in box) -
                      min(c[0][i] for c in box))
        box.sort(key=lambda c: (c[0][channel], c[0]))
        half, seen, cut = sum(n for _, n in box) / 2, 0, 1
        for cut in range(1, len(box)):
            seen += box[cut - 1][1]
            if seen >= half:
                break
        boxes[widest:widest + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple((sum(c[i] * n for c, n in box) + total // 2) // total
                             for i in range(3)))
    return palette


def histogram(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return counts


def index_pixels(rows, palette):
    """Maps every pixel to its nearest palette entry; exact matches first."""
    cache = {c: i for i, c in reversed(list(enumerate(palette)))}
    def nearest(c):
        if c not in cache:
            cache[c] = min(range(len(palette)), key=lambda i: sum(
                (a - b) ** 2 for a, b in zip(c, palette[i])))
        return cache[c]
    return [[nearest(p) for p in row] for row in rows]


def pack_rows(indexes, bits):
    """Bottom-up rows of bits-per-pixel indexes, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(indexes):
        line = bytearray()
        if bits == 8:
            line += bytes(row)
        elif bits == 4:
            for x in range(0, len(row), 2):
                line.append(row[x] << 4 | (row[x + 1] if x + 1 < len(row) else 0))
        else:
            for x in range(0, len(row), 8):
                byte = 0
                for k, bit in enumerate(row[x:x + 8]):
                    byte |= bit << (7 - k)
                line.append(byte)
        out += line + bytes(-len(line) % 4)
    return bytes(out)


def info_header(width, height, bits, colours, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                       image_size, 2835, 2835, colours, 0)


def palette_bytes(palette, entries):
    padded = list(palette) + [(0, 0, 0)] * (entries - len(palette))
    return b"".join(bytes((b, g, r, 0)) for r, g, b in padded)


def write_bmp(path, rows, palette):
    """Writes an uncompressed 8-bit BMP with a palette of len(palette)."""
    pixels = pack_rows(index_pixels(rows, palette), 8)
    header_size = 14 + 40 + 4 * len(palette)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", header_size + len(pixels), 0, 0,
                                      header_size))
        out.write(info_header(len(rows[0]), len(rows), 8, len(palette),
                              len(pixels)))
        out.write(palette_bytes(palette, len(palette)) + pixels)


def icon_image(rows, bits):
    """One ICO directory entry's image: header, palette, colours, AND mask."""
    size = len(rows)
    opaque = [[p for p in row if p[3] >= 128] for row in rows]
    colours = [p[:3] for row in opaque for p in row]
    if bits == 8:
        palette = [(0, 0, 0)] + median_cut(histogram(colours), 255)
    else:
        palette = ICON_PALETTE_16
    shown = [[p[:3] if p[3] >= 128 else None for p in row] for row in rows]
    lookup = index_pixels([[c for c in row if c] for row in shown], palette)
    indexes = []
    for row, picked in zip(shown, lookup):
        picked = iter(picked)
        indexes.append([next(picked) if c else 0 for c in row])
    mask = [[0 if p[3] >= 128 else 1 for p in row] for row in rows]
    body = pack_rows(indexes, bits) + pack_rows(mask, 1)
    return (info_header(size, 2 * size, bits, 0, len(body)) +
            palette_bytes(palette, 1 << bits) + body)


def write_ico(path, images):
    """Writes an icon file from (size, bits, image bytes) entries."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset, entries, bodies = 6 + 16 * len(images), b"", b""
    for size, bits, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256,
                               16 if bits == 4 else 0, 0, 1, bits, len(image),
                               offset)
        bodies += image
        offset += len(image)
    with open(path, "wb") as out:
        out.write(directory + entries + bodies)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
    _, _, santa = render("santa.svg")
    write_bmp(os.path.join(target, "santa.bmp"), on_background(santa),
              SANTA_PALETTE)

    _, _, presents = render("presents.svg")
    presents = on_background(presents)
    others = [p for row in presents for p in row if p != BACKGROUND]
    write_bmp(os.path.join(target, "presents.bmp"), presents,
              [BACKGROUND] + median_cut(histogram(others), 255))

    sources = {48: ("icon.svg", 48), 32: ("icon.svg", 32), 16: ("icon-16.svg", None)}
    images = []
    for bits in (8, 4):
        for size, (svg, scale) in sources.items():
            images.append((size, bits, icon_image(render(svg, scale)[2], bits)))
    write_ico(os.path.join(target, "frostle-it.ico"), images)

    for size in DESKTOP_SIZES:
        folder = os.path.join(target, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        svg = "icon-16.svg" if size == 16 else "icon.svg"
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size),
                        os.path.join(HERE, svg), "-o",
                        os.path.join(folder, "frostle-it.png")], check=True)


if __name__ == "__main__":
    main()
