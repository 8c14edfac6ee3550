// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "pngfile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Colours in ascending order of their 0xRRGGBB value, mapped to their index;
// empty when there are more than 256.
std::map<unsigned, int> Palette(const std::vector<unsigned char> &rgb) {
  std::map<unsigned, int> colours;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    colours.emplace((unsigned)rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2], 0);
    // Checked after each insertion, so the scan ends at the 257th colour.
    if (colours.size() > 256)
      return {};
  }
  // The map iterates by key, so an index depends on which colours occur, not on where: red
  // 0xFF0000 followed by blue 0x0000FF gives blue 0 and red 1.
  int index = 0;
  for (auto &c : colours)
    c.second = index++;
  return colours;
}

// What goes to libpng: rows of stride bytes, palette indices or RGB.
struct Encoding {
  int width, height;
  const png_color *palette;  // null for RGB
  int colours;
  const unsigned char *data;
  size_t stride;
};

// Copies the message into the caller's string before jumping; libpng requires that an error
// handler never returns.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string *>(png_get_error_ptr(png)) = message;
  longjmp(png_jmpbuf(png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor lives here.
bool Encode(png_structp png, png_infop info, FILE *f, const Encoding &e) {
  // Must come before the libpng calls below: an error in one of them lands here a second time with
  // 1, the reason already stored by OnError.
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, e.width, e.height, 8, e.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (e.palette) {
    png_set_PLTE(png, info, e.palette, e.colours);
    png_set_filter(png, 0, PNG_FILTER_NONE);  // filters don't help index data
  }
  png_write_info(png, info);
  for (int y = 0; y < e.height; y++)
    png_write_row(png, e.data + y * e.stride);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const char *path, int width, int height, const std::vector<unsigned char> &rgb, std::string &error) {
  // Widened to size_t before multiplying, so large sizes don't overflow int; a 2 x 2 picture needs
  // 12 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != (size_t)width * height * 3) {
    error = "picture size and data do not match";
    return false;
  }
  const std::map<unsigned, int> palette = Palette(rgb);
  // The encoding only points into colours, indices and rgb, so they must live until Encode
  // returns.
  std::vector<png_color> colours(palette.size());
  for (const auto &c : palette)
    colours[c.second] = {(png_byte)(c.first >> 16), (png_byte)(c.first >> 8), (png_byte)c.first};
  std::vector<unsigned char> indices;
  // The data isn't empty here, so an empty palette can only mean too many colours.
  if (!palette.empty()) {
    indices.resize((size_t)width * height);
    for (size_t i = 0; i < indices.size(); i++)
      indices[i] = (unsigned char)palette.at((unsigned)rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
  }
  Encoding e = {width, height, nullptr, 0, rgb.data(), (size_t)width * 3};
  if (!palette.empty())
    e = {width, height, colours.data(), (int)colours.size(), indices.data(), (size_t)width};

  FILE *f = fopen(path, "wb");
  if (!f) {
    error = strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && Encode(png, info, f, e);
  if (!png || !info)
    error = "out of memory";
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Buffered data may reach the disk only here, so a full disk can show up this late. The file is
  // closed in any case, but an earlier error keeps its message.
  if (fclose(f) != 0 && ok) {
    error = strerror(errno);
    ok = false;
  }
  if (!ok)
    remove(path);
  return ok;
}
