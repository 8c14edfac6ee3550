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
std::map<unsigned, int> Palette(const std::vector<unsigned char> &Rgb)
{
  std::map<unsigned, int> colours;
  for (size_t i = 0; i < Rgb.size(); i += 3) {
      colours.emplace((unsigned)Rgb[i] << 16 | Rgb[i + 1] << 8 | Rgb[i + 2], 0);
      if (colours.size() > 256)
         return {};
      }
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

void OnError(png_structp Png, png_const_charp Message)
{
  *static_cast<std::string *>(png_get_error_ptr(Png)) = Message;
  longjmp(png_jmpbuf(Png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor lives here.
bool Encode(png_structp Png, png_infop Info, FILE *F, const Encoding &E)
{
  if (setjmp(png_jmpbuf(Png)))
     return false;
  png_init_io(Png, F);
  png_set_compression_level(Png, 9);
  png_set_IHDR(Png, Info, E.width, E.height, 8, E.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (E.palette) {
     png_set_PLTE(Png, Info, E.palette, E.colours);
     png_set_filter(Png, 0, PNG_FILTER_NONE);  // filters don't help index data
     }
  png_write_info(Png, Info);
  for (int y = 0; y < E.height; y++)
      png_write_row(Png, E.data + y * E.stride);
  png_write_end(Png, nullptr);
  return true;
}

} // namespace

bool WritePng(const char *Path, int Width, int Height, const std::vector<unsigned char> &Rgb, std::string &Error)
{
  if (Width <= 0 || Height <= 0 || Rgb.size() != (size_t)Width * Height * 3) {
     Error = "picture size and data do not match";
     return false;
     }
  const std::map<unsigned, int> palette = Palette(Rgb);
  std::vector<png_color> colours(palette.size());
  for (const auto &c : palette)
      colours[c.second] = {(png_byte)(c.first >> 16), (png_byte)(c.first >> 8), (png_byte)c.first};
  std::vector<unsigned char> indices;
  if (!palette.empty()) {
     indices.resize((size_t)Width * Height);
     for (size_t i = 0; i < indices.size(); i++)
         indices[i] = (unsigned char)palette.at((unsigned)Rgb[3 * i] << 16 | Rgb[3 * i + 1] << 8 | Rgb[3 * i + 2]);
     }
  Encoding e = {Width, Height, nullptr, 0, Rgb.data(), (size_t)Width * 3};
  if (!palette.empty())
     e = {Width, Height, colours.data(), (int)colours.size(), indices.data(), (size_t)Width};

  FILE *f = fopen(Path, "wb");
  if (!f) {
     Error = strerror(errno);
     return false;
     }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && Encode(png, info, f, e);
  if (!png || !info)
     Error = "out of memory";
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (fclose(f) != 0 && ok) {
     Error = strerror(errno);
     ok = false;
     }
  if (!ok)
     remove(Path);
  return ok;
}
