# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
"""Reads the PNG files the test device writes: 8-bit RGB or 8-bit palette,
not interlaced. Checks the signature, every chunk's CRC and the chunk order
a decoder relies on, so a broken file fails here as it would in a viewer."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB, PALETTE = 2, 3


class PngError(Exception):
    pass


class Picture:
    def __init__(self, width, height, colour_type, rows):
        self.width = width
        self.height = height
        self.colour_type = colour_type
        self.rows = rows  # height lists of width (r, g, b) tuples


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, height, stride, bpp):
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        if pos + 1 + stride > len(data):
            raise PngError("image data ends early")
        kind, line = data[pos], bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride if kind else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise PngError("unknown filter type %d" % kind)
        rows.append(line)
        prev = line
    if pos != len(data):
        raise PngError("%d bytes after the image data" % (len(data) - pos))
    return rows


def read(path):
    with open(path, "rb") as f:
        blob = f.read()
    if not blob.startswith(SIGNATURE):
        raise PngError("no PNG signature")
    pos, chunks = len(SIGNATURE), []
    while pos < len(blob):
        if pos + 12 > len(blob):
            raise PngError("truncated chunk at byte %d" % pos)
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", blob[pos + 8 + length:pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise PngError("bad %r chunk at byte %d" % (kind, pos))
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [k for k, _ in chunks]
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or b"IDAT" not in kinds:
        raise PngError("chunks %r" % kinds)
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or colour_type not in (RGB, PALETTE) or interlace:
        raise PngError("depth %d, colour type %d, interlace %d not read here" % (depth, colour_type, interlace))
    palette = None
    if colour_type == PALETTE:
        plte = [b for k, b in chunks if k == b"PLTE"]
        if len(plte) != 1 or kinds.index(b"PLTE") > kinds.index(b"IDAT") or len(plte[0]) % 3:
            raise PngError("palette picture without one PLTE before the data")
        palette = [tuple(plte[0][i:i + 3]) for i in range(0, len(plte[0]), 3)]
    data = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    bpp = 3 if colour_type == RGB else 1
    lines = _unfilter(data, height, width * bpp, bpp)
    if palette is None:
        rows = [[tuple(line[3 * x:3 * x + 3]) for x in range(width)] for line in lines]
    else:
        if any(i >= len(palette) for line in lines for i in line):
            raise PngError("index past the palette")
        rows = [[palette[i] for i in line] for line in lines]
    return Picture(width, height, colour_type, rows)
