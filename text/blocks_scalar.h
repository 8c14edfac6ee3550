// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers in plain C++: the twins every SIMD version must
// agree with, and what runs where there is none. Bit i of a mask stands for
// byte i of the block.
#pragma once

#include <stdint.h>
#include <string.h>

namespace scalarblocks {

/// Where plain text stops in the N (at most 32) bytes at P: at every byte
/// that isn't printable ASCII (below 0x21 or from 0x7F on), for Markup also
/// at '<' and '&', except a space that a plain byte other than a space
/// follows within the block; for Letters a high byte doesn't stop it where
/// it is part of a two-byte letter U+00C0..U+07FF within the block (a lead
/// 0xC3..0xDF and the continuation byte 0x80..0xBF right after it).
inline uint32_t TextStops(const unsigned char *P, unsigned N, bool Markup, bool Letters)
{
  uint32_t special = 0, space = 0, high = 0, lead = 0, continuation = 0;
  for (unsigned i = 0; i < N; i++) {
      unsigned char c = P[i];
      if (c < 0x21 || c == 0x7F || (Markup && (c == '<' || c == '&')))
         special |= 1u << i;
      if (c == ' ')
         space |= 1u << i;
      if (c >= 0x80)
         high |= 1u << i;
      if (c >= 0xC3 && c <= 0xDF)
         lead |= 1u << i;
      if (c >= 0x80 && c <= 0xBF)
         continuation |= 1u << i;
      }
  uint32_t letters = Letters ? (lead & continuation >> 1) | (continuation & lead << 1) : 0;
  special |= high & ~letters;
  uint32_t all = N == 32 ? 0xFFFFFFFFu : (1u << N) - 1;
  uint32_t plainAfter = (~special & all) >> 1;
  return (special & ~space) | (space & ~plainAfter);
}

/// TextStops for a block of sixteen bytes.
inline unsigned TextStops16(const unsigned char *P, bool Markup, bool Letters)
{
  return TextStops(P, 16, Markup, Letters);
}

/// TextStops for a block of thirty-two bytes.
inline uint32_t TextStops32(const unsigned char *P, bool Markup, bool Letters)
{
  return TextStops(P, 32, Markup, Letters);
}

/// Where a tag's scan stops in the N bytes at P (at most 16): at every '>'
/// and at every quote ('"' or '\'') right after an '=', which opens a value;
/// Before is the byte before P, one the scan read. Pairs gets bit i where
/// bytes i - 1 and i (Before for i = 0) are "dd" or "yl" in any case:
/// letters of hidden and style that other attribute names seldom have.
inline unsigned TagStops(const unsigned char *P, unsigned N, unsigned char Before, unsigned &Pairs)
{
  unsigned stops = 0;
  Pairs = 0;
  unsigned char before = Before;
  for (unsigned i = 0; i < N; i++) {
      unsigned char c = P[i];
      if (c == '>' || ((c == '"' || c == '\'') && before == '='))
         stops |= 1u << i;
      unsigned char a = before | 0x20, b = c | 0x20;
      if ((a == 'd' && b == 'd') || (a == 'y' && b == 'l'))
         Pairs |= 1u << i;
      before = c;
      }
  return stops;
}

/// TagStops of a whole block, the twin of the fast kernels'.
inline unsigned TagStops16(const unsigned char *P, unsigned char Before, unsigned &Pairs)
{
  return TagStops(P, 16, Before, Pairs);
}

/// The first C from P on, before End, or null.
inline const unsigned char *FindByte(const unsigned char *P, const unsigned char *End, unsigned char C)
{
  return (const unsigned char *)memchr(P, C, size_t(End - P));
}

} // namespace scalarblocks
