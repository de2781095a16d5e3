#!/usr/bin/env python3
"""Renders the Windows program's pictures from their SVG sources.

Each picture is rendered with rsvg-convert at every scale asked for and
written into a C++ source as premultiplied 0xAARRGGBB tables (top row
first), the layout a 32-bit DIB section takes as it is. The application
icon is written as an .ico file: small sizes as 32-bit DIBs with their
mask (what every icon reader understands), 256 px as PNG.

Standard library only, so the build needs nothing but python3 and
rsvg-convert (librsvg2-bin).

  win32pictures.py --rsvg PATH --cpp OUT.cpp --scales 100,150,200 \
      --picture ID=FILE.svg:WxH ...  [--icon OUT.ico=FILE.svg:16,24,32,48,256]
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def render(rsvg, svg, width, height, folder):
    """Returns the PNG bytes of `svg` rendered at width x height."""
    out = os.path.join(folder, "render.png")
    subprocess.run([rsvg, "--width", str(width), "--height", str(height), "--format", "png",
                    "--output", out, svg], check=True)
    with open(out, "rb") as f:
        return f.read()


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """Returns (width, height, rows of RGBA bytes) of an 8-bit PNG."""
    if data[:8] != PNG_SIGNATURE:
        raise ValueError("not a PNG")
    pos = 8
    header = None
    idat = bytearray()
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without a header")
    width, height, depth, colour, _, _, interlace = header
    channels = {6: 4, 2: 3}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"PNG kind not handled: depth {depth}, colour type {colour}, "
                         f"interlace {interlace}")
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
            elif kind != 0:
                raise ValueError(f"unknown PNG filter {kind}")
        previous = line
        if channels == 3:
            rgba = bytearray()
            for i in range(0, stride, 3):
                rgba += line[i:i + 3] + b"\xff"
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def premultiplied_argb(rows):
    """0xAARRGGBB words, colours premultiplied by alpha (rounded)."""
    words = []
    for row in rows:
        for i in range(0, len(row), 4):
            r, g, b, a = row[i], row[i + 1], row[i + 2], row[i + 3]
            r, g, b = ((c * a + 127) // 255 for c in (r, g, b))
            words.append((a << 24) | (r << 16) | (g << 8) | b)
    return words


def scaled(length, percent):
    # Halves go up: 37 px at 150 % becomes 56.
    return (length * percent + 50) // 100


def parse_picture(text):
    name, rest = text.split("=", 1)
    svg, size = rest.rsplit(":", 1)
    width, height = (int(v) for v in size.lower().split("x"))
    return name, svg, width, height


def write_cpp(path, pictures, scales, rsvg, folder):
    lines = [
        "// Made by scripts/win32pictures.py from the SVG pictures; do not edit.",
        '#include "gui/win32/picturetable.h"',
        "",
        "namespace vantorel {",
        "namespace {",
        "",
    ]
    table = []
    for index, (name, svg, width, height) in enumerate(pictures):
        entries = []
        for percent in scales:
            w, h = scaled(width, percent), scaled(height, percent)
            got_w, got_h, rows = decode_png(render(rsvg, svg, w, h, folder))
            if (got_w, got_h) != (w, h):
                raise ValueError(f"{svg}: rendered {got_w}x{got_h}, wanted {w}x{h}")
            words = premultiplied_argb(rows)
            array = f"{name}{percent}"
            lines.append(f"const uint32_t {array}[{len(words)}] = {{")
            for start in range(0, len(words), 8):
                chunk = ", ".join(f"0x{w:08x}" for w in words[start:start + 8])
                lines.append(f"    {chunk},")
            lines.append("};")
            entries.append(f"{{{w}, {h}, {array}}}")
        table.append((index, name, entries))
    lines += ["", "}  // namespace", ""]
    for index, name, _ in table:
        # The enum and this table must list the pictures in the same order.
        lines.append(f"static_assert(static_cast<int>(TPictureId::{name}) == {index});")
    lines.append(f"static_assert(PictureIdCount == {len(table)});")
    lines.append(f"static_assert(PictureScaleCount == {len(scales)});")
    for i, percent in enumerate(scales):
        lines.append(f"static_assert(PictureScales[{i}] == {percent});")
    lines += ["", "const TPicture PictureTable[PictureIdCount][PictureScaleCount] = {"]
    for _, name, entries in table:
        lines.append(f"    {{{', '.join(entries)}}},  // {name}")
    lines += ["};", "", "}  // namespace vantorel", ""]
    write_if_changed(path, "\n".join(lines).encode())


def icon_dib(rows, size):
    """A 32-bit DIB icon image: colour rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(colour) + bytes(mask)


def write_icon(path, svg, sizes, rsvg, folder):
    images = []
    for size in sizes:
        png = render(rsvg, svg, size, size, folder)
        if size >= 256:
            images.append((size, png))
        else:
            w, h, rows = decode_png(png)
            if (w, h) != (size, size):
                raise ValueError(f"{svg}: rendered {w}x{h}, wanted {size}")
            images.append((size, icon_dib(rows, size)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, body in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    for _, body in images:
        out += body
    write_if_changed(path, out)


def write_if_changed(path, data):
    # An unchanged output keeps its time, so nothing is rebuilt for it.
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--cpp", required=True)
    parser.add_argument("--scales", default="100,150,200")
    parser.add_argument("--picture", action="append", default=[], type=parse_picture)
    parser.add_argument("--icon")
    args = parser.parse_args()
    scales = [int(v) for v in args.scales.split(",")]
    with tempfile.TemporaryDirectory() as folder:
        write_cpp(args.cpp, args.picture, scales, args.rsvg, folder)
        if args.icon:
            out, rest = args.icon.split("=", 1)
            svg, sizes = rest.rsplit(":", 1)
            write_icon(out, svg, [int(v) for v in sizes.split(",")], args.rsvg, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
