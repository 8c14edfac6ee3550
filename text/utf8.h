// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin's UTF-8 classifier: how long the sequence at a place is as the
// C library's decoder reads it and as Unicode defines it. Header-only, so
// the tests and the fuzz targets share it with the plugin. Our host layer
// counts characters as VDR does, with its own Utf8CharLen.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// --- The C library's decoder ------------------------------------------------

/// The length of the sequence at S (N bytes available) as glibc's UTF-8
/// decoder takes it, or 0 where it stops: it still reads the old five- and
/// six-byte forms and code points past U+10FFFF, but no overlong form, no
/// surrogate and no cut-off sequence.
inline size_t Utf8DecoderLength(const unsigned char *S, size_t N)
{
  unsigned char c = S[0];
  size_t len;
  unsigned char least;  // the lowest second byte that is not overlong
  if (c < 0x80)
     return 1;
  else if (c >= 0xC2 && c <= 0xDF)
     len = 2, least = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
     len = 3, least = c == 0xE0 ? 0xA0 : 0x80;
  else if (c >= 0xF0 && c <= 0xF7)
     len = 4, least = c == 0xF0 ? 0x90 : 0x80;
  else if (c >= 0xF8 && c <= 0xFB)
     len = 5, least = c == 0xF8 ? 0x88 : 0x80;
  else if (c >= 0xFC && c <= 0xFD)
     len = 6, least = c == 0xFC ? 0x84 : 0x80;
  else
     return 0;
  if (N < len)
     return 0;
  for (size_t i = 1; i < len; i++) {
      if ((S[i] & 0xC0) != 0x80)
         return 0;
      }
  if (S[1] < least)
     return 0;
  if (c == 0xED && S[1] >= 0xA0)
     return 0;  // surrogate
  return len;
}

// --- Unicode's UTF-8 ----------------------------------------------------------

/// The length of the valid UTF-8 sequence at S (N bytes available), or 0 for
/// an invalid or incomplete one: what the decoder takes, less the forms past
/// U+10FFFF (five and six bytes, 0xF5 on, 0xF4 0x90 on).
inline size_t Utf8StrictLength(const unsigned char *S, size_t N)
{
  size_t len = Utf8DecoderLength(S, N);
  if (len > 4 || (len == 4 && (S[0] > 0xF4 || (S[0] == 0xF4 && S[1] >= 0x90))))
     return 0;
  return len;
}

/// Whether the Length bytes at Text are valid UTF-8; NonAscii tells whether
/// one of them lies beyond ASCII. Eight bytes of ASCII a step.
inline bool IsUtf8(const char *Text, size_t Length, bool &NonAscii)
{
  const unsigned char *p = (const unsigned char *)Text, *end = p + Length;
  NonAscii = false;
  while (p < end) {
        if (end - p >= 8) {
           uint64_t word;
           memcpy(&word, p, 8);
           if (!(word & 0x8080808080808080ull)) {
              p += 8;  // eight bytes of ASCII
              continue;
              }
           }
        if (*p < 0x80) {
           p++;
           continue;
           }
        size_t n = Utf8StrictLength(p, size_t(end - p));
        if (!n)
           return false;
        NonAscii = true;
        p += n;
        }
  return true;
}

/// Whether the terminated text S is wholly valid UTF-8.
inline bool Utf8Valid(const char *S)
{
  bool nonAscii;
  return IsUtf8(S, strlen(S), nonAscii);
}

// --- Code points ------------------------------------------------------------------

/// The code point of the valid sequence at S, N bytes long (N from
/// Utf8StrictLength).
inline unsigned Utf8Decode(const unsigned char *S, size_t N)
{
  switch (N) {
    case 1:  return S[0];
    case 2:  return (S[0] & 0x1Fu) << 6 | (S[1] & 0x3Fu);
    case 3:  return (S[0] & 0x0Fu) << 12 | (S[1] & 0x3Fu) << 6 | (S[2] & 0x3Fu);
    default: return (S[0] & 0x07u) << 18 | (S[1] & 0x3Fu) << 12 | (S[2] & 0x3Fu) << 6 | (S[3] & 0x3Fu);
    }
}

/// Writes the UTF-8 form of the scalar value C at Out; returns its length.
inline size_t Utf8Encode(unsigned C, char *Out)
{
  unsigned char *o = (unsigned char *)Out;
  if (C < 0x80) {
     o[0] = (unsigned char)C;
     return 1;
     }
  if (C < 0x800) {
     o[0] = (unsigned char)(0xC0 | C >> 6);
     o[1] = (unsigned char)(0x80 | (C & 0x3F));
     return 2;
     }
  if (C < 0x10000) {
     o[0] = (unsigned char)(0xE0 | C >> 12);
     o[1] = (unsigned char)(0x80 | (C >> 6 & 0x3F));
     o[2] = (unsigned char)(0x80 | (C & 0x3F));
     return 3;
     }
  o[0] = (unsigned char)(0xF0 | C >> 18);
  o[1] = (unsigned char)(0x80 | (C >> 12 & 0x3F));
  o[2] = (unsigned char)(0x80 | (C >> 6 & 0x3F));
  o[3] = (unsigned char)(0x80 | (C & 0x3F));
  return 4;
}
