// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers with NEON (every AArch64): the same masks as their
// twins in text/blocks_scalar.h. NEON compares unsigned bytes, so the
// ranges read as they are written there.
#pragma once

#include <arm_neon.h>
#include <stdint.h>

#include "text/blocks_stops.h"

namespace neonblocks {

constexpr const char Name[] = "neon";  ///< as the benchmark's --kernel names it

/// The masks of four compares (bytes 0x00 or 0xFF) as four sixteen-bit
/// masks, A's in bits 0..15, B's in 16..31 and so on: each byte keeps the
/// weight of its place among eight, and three rounds of pairwise adds sum
/// every eight into one byte.
inline uint64_t Masks4(uint8x16_t A, uint8x16_t B, uint8x16_t C, uint8x16_t D)
{
  const uint8x16_t weights = { 1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128 };
  uint8x16_t ab = vpaddq_u8(vandq_u8(A, weights), vandq_u8(B, weights));
  uint8x16_t cd = vpaddq_u8(vandq_u8(C, weights), vandq_u8(D, weights));
  uint8x16_t abcd = vpaddq_u8(ab, cd);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
}

using blockstops::tTextClasses;

// The classes of the sixteen bytes at P.
inline tTextClasses TextClasses16(const unsigned char *P, bool Markup, bool Letters)
{
  uint8x16_t v = vld1q_u8(P);
  uint8x16_t special = vorrq_u8(vcltq_u8(v, vdupq_n_u8(0x21)), vcgeq_u8(v, vdupq_n_u8(0x7F)));
  if (Markup)
     special = vorrq_u8(special, vorrq_u8(vceqq_u8(v, vdupq_n_u8('<')), vceqq_u8(v, vdupq_n_u8('&'))));
  uint8x16_t space = vceqq_u8(v, vdupq_n_u8(' '));
  uint8x16_t lead = vdupq_n_u8(0), continuation = lead;
  if (Letters) {
     lead = vandq_u8(vcgeq_u8(v, vdupq_n_u8(0xC3)), vcleq_u8(v, vdupq_n_u8(0xDF)));
     continuation = vceqq_u8(vandq_u8(v, vdupq_n_u8(0xC0)), vdupq_n_u8(0x80));
     }
  uint64_t m = Masks4(special, space, lead, continuation);
  tTextClasses c;
  c.special = unsigned(m & 0xFFFF);
  c.space = unsigned(m >> 16 & 0xFFFF);
  c.lead = unsigned(m >> 32 & 0xFFFF);
  c.continuation = unsigned(m >> 48);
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

/// As scalarblocks::TagStops16. The bytes before P's are the block moved up
/// by one byte, Before in front. With 0x20 set, 'D' is 'd' and no other
/// byte is; the same for 'Y' and 'L'.
inline unsigned TagStops16(const unsigned char *P, unsigned char Before, unsigned &Pairs)
{
  uint8x16_t v = vld1q_u8(P);
  uint8x16_t before = vextq_u8(vdupq_n_u8(Before), v, 15);
  uint8x16_t quote = vorrq_u8(vceqq_u8(v, vdupq_n_u8('"')), vceqq_u8(v, vdupq_n_u8('\'')));
  uint8x16_t opens = vandq_u8(quote, vceqq_u8(before, vdupq_n_u8('=')));
  uint8x16_t a = vorrq_u8(before, vdupq_n_u8(0x20)), b = vorrq_u8(v, vdupq_n_u8(0x20));
  uint8x16_t dd = vandq_u8(vceqq_u8(a, vdupq_n_u8('d')), vceqq_u8(b, vdupq_n_u8('d')));
  uint8x16_t yl = vandq_u8(vceqq_u8(a, vdupq_n_u8('y')), vceqq_u8(b, vdupq_n_u8('l')));
  uint8x16_t none = vdupq_n_u8(0);
  uint64_t m = Masks4(vorrq_u8(vceqq_u8(v, vdupq_n_u8('>')), opens), vorrq_u8(dd, yl), none, none);
  Pairs = unsigned(m >> 16 & 0xFFFF);
  return unsigned(m & 0xFFFF);
}

/// As scalarblocks::FindByte: sixteen bytes a step, inline, for the short
/// distances (an attribute value) where a call to memchr costs more. The
/// compare narrowed by four bits a byte tells the first match's place.
inline const unsigned char *FindByte(const unsigned char *P, const unsigned char *End, unsigned char C)
{
  const uint8x16_t c = vdupq_n_u8(C);
  for (; End - P >= 16; P += 16) {
      uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(vceqq_u8(vld1q_u8(P), c)), 4);
      uint64_t m = vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
      if (m)
         return P + __builtin_ctzll(m) / 4;
      }
  for (; P < End; P++) {
      if (*P == C)
         return P;
      }
  return NULL;
}

} // namespace neonblocks
