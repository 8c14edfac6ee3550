// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Writes an RGB picture as PNG with libpng: as an 8-bit palette picture when
// it has at most 256 colours, else as RGB; fully compressed, no time stamp,
// so the same picture always gives the same bytes.
#ifndef DEVEREZU_TESTS_VDR_PNGFILE_H
#define DEVEREZU_TESTS_VDR_PNGFILE_H

#include <string>
#include <vector>

// Rgb holds Width * Height pixels, three bytes each, row by row. On failure
// returns false with the reason in Error and leaves no file behind.
bool WritePng(const char *Path, int Width, int Height, const std::vector<unsigned char> &Rgb, std::string &Error);

#endif
