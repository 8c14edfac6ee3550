// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The sixteen-byte block classifiers with SSE2 (every x86-64): the same
// masks as their twins in text/blocks_scalar.h. Compared as signed bytes,
// the high bytes are below every ASCII byte.
#pragma once

#include <emmintrin.h>

namespace sse2blocks {

/// The '<' and '>' in the sixteen bytes at P: the only bytes that give 0x3E
/// when or-ed with 0x02.
inline unsigned Brackets16(const char *P)
{
  __m128i v = _mm_loadu_si128((const __m128i *)P);
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3E))));
}

/// As scalarblocks::CompactStops16.
inline unsigned CompactStops16(const unsigned char *P, unsigned Before, unsigned &Space)
{
  __m128i v = _mm_loadu_si128((const __m128i *)P);
  unsigned high = unsigned(_mm_movemask_epi8(v));
  unsigned space = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)))) & ~high;
  unsigned stop = space & (space << 1 | Before);
  if (high) {
     unsigned lead = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC1))),
                                                              _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xE0))))));
     unsigned continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0)))));
     if (high != (lead | continuation) || continuation != ((lead << 1) & 0xFFFFu) || (lead & 0x8000u))
        stop |= high;
     }
  Space = space;
  return stop;
}

}  // namespace sse2blocks
