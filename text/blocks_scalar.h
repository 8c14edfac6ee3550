// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The sixteen-byte block classifiers in plain C++: the twin every SIMD
// version must agree with, and what runs where there is none. Bit i of a
// mask stands for byte i of the block.
#pragma once

namespace scalarblocks {

/// The '<' and '>' in the sixteen bytes at P.
inline unsigned Brackets16(const char *P)
{
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; i++) {
      if (P[i] == '<' || P[i] == '>')
         mask |= 1u << i;
      }
  return mask;
}

/// Where the compacting copy must stop in the sixteen bytes at P: at white
/// space (0x01..0x20 are what is looked for; the copy never holds 0) right
/// after white space, Before (0 or 1) telling whether the byte before P is;
/// and at every high byte unless those are exactly whole two-byte letters
/// (a lead 0xC2..0xDF and one continuation byte 0x80..0xBF), none cut off
/// at the block's end. Space gets the white-space bytes.
inline unsigned CompactStops16(const unsigned char *P, unsigned Before, unsigned &Space)
{
  unsigned high = 0, space = 0, lead = 0, continuation = 0;
  for (unsigned i = 0; i < 16; i++) {
      unsigned char c = P[i];
      if (c >= 0x80)
         high |= 1u << i;
      else if (c < 0x21)
         space |= 1u << i;
      if (c >= 0xC2 && c <= 0xDF)
         lead |= 1u << i;
      if (c >= 0x80 && c <= 0xBF)
         continuation |= 1u << i;
      }
  unsigned stop = space & (space << 1 | Before);
  if (high != (lead | continuation) || continuation != ((lead << 1) & 0xFFFFu) || (lead & 0x8000u))
     stop |= high;
  Space = space;
  return stop;
}

}  // namespace scalarblocks
