// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers with SSE2 (every x86-64): the same masks as their
// twins in text/blocks_scalar.h. Compared as signed bytes, the high bytes
// are below every ASCII byte.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

#include "text/blocks_stops.h"

namespace sse2blocks {

constexpr const char Name[] = "sse2";  ///< as the benchmark's --kernel names it

using blockstops::tTextClasses;

// The classes of the sixteen bytes at P.
inline tTextClasses TextClasses16(const unsigned char *P, bool Markup, bool Letters)
{
  __m128i v = _mm_loadu_si128((const __m128i *)P);
  // Below 0x21 as signed bytes: the controls, the space and every high byte.
  __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x21));
  __m128i special = _mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
  if (Markup)
     special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
  tTextClasses c;
  c.special = unsigned(_mm_movemask_epi8(special));
  c.space = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
  c.lead = c.continuation = 0;
  if (Letters) {
     c.lead = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC2))),
                                                       _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xE0))))));
     c.continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0)))));
     }
  return c;
}

/// As scalarblocks::TextStops16.
inline unsigned TextStops16(const unsigned char *P, bool Markup, bool Letters)
{
  return blockstops::Stops16(TextClasses16(P, Markup, Letters));
}

/// As scalarblocks::TextStops32.
inline uint32_t TextStops32(const unsigned char *P, bool Markup, bool Letters)
{
  return blockstops::Stops32(TextClasses16(P, Markup, Letters), TextClasses16(P + 16, Markup, Letters));
}

/// As scalarblocks::TagStops16. With 0x20 set, 'D' is 'd' and no other
/// byte is; the same for 'Y' and 'L'.
inline unsigned TagStops16(const unsigned char *P, unsigned char Before, unsigned &Pairs)
{
  __m128i v = _mm_loadu_si128((const __m128i *)P);
  __m128i before = _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(Before));
  __m128i quote = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
  __m128i opens = _mm_and_si128(quote, _mm_cmpeq_epi8(before, _mm_set1_epi8('=')));
  __m128i a = _mm_or_si128(before, _mm_set1_epi8(0x20)), b = _mm_or_si128(v, _mm_set1_epi8(0x20));
  __m128i dd = _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('d')), _mm_cmpeq_epi8(b, _mm_set1_epi8('d')));
  __m128i yl = _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('y')), _mm_cmpeq_epi8(b, _mm_set1_epi8('l')));
  Pairs = unsigned(_mm_movemask_epi8(_mm_or_si128(dd, yl)));
  return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), opens)));
}

/// As scalarblocks::FindByte: sixteen bytes a step, inline, for the short
/// distances (an attribute value) where a call to memchr costs more.
inline const unsigned char *FindByte(const unsigned char *P, const unsigned char *End, unsigned char C)
{
  const __m128i c = _mm_set1_epi8(char(C));
  for (; End - P >= 16; P += 16) {
      unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)P), c)));
      if (m)
         return P + __builtin_ctz(m);
      }
  for (; P < End; P++) {
      if (*P == C)
         return P;
      }
  return NULL;
}

} // namespace sse2blocks
