// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers without SIMD: eight bytes a step in a 64-bit word
// (every byte compared at once, with no carry from one byte into the
// next), the same masks as their twins in text/blocks_scalar.h. What runs
// where the target has neither SSE2 nor NEON.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "text/blocks_stops.h"

namespace portableblocks {

constexpr const char Name[] = "portable";  ///< as the benchmark's --kernel names it

typedef uint64_t tWord;

constexpr tWord Ones = 0x0101010101010101ull;
constexpr tWord Highs = 0x8080808080808080ull;  // bit 7 of every byte
constexpr tWord Lows = 0x7F7F7F7F7F7F7F7Full;

#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
/// The eight bytes at P, byte i in bits 8i to 8i + 7.
inline tWord Load(const unsigned char *P)
{
  tWord w;
  memcpy(&w, P, sizeof(w));
  return __builtin_bswap64(w);
}
#else
/// The eight bytes at P, byte i in bits 8i to 8i + 7.
inline tWord Load(const unsigned char *P)
{
  tWord w;
  memcpy(&w, P, sizeof(w));
  return w;
}
#endif

// In the words below only bit 7 of each byte counts; the other bits are
// whatever the arithmetic left there. Low is a word with bit 7 of every
// byte clear (W & Lows): a sum with it carries into bit 7 at most.

/// Bit 7 set where the low seven bits of Low's byte aren't those of C
/// (below 0x80): their difference plus 0x7F reaches bit 7 unless it is
/// zero.
inline tWord LowIsnt(tWord Low, unsigned char C)
{
  return (Low ^ (Ones * C)) + Lows;
}

/// Bit 7 set where the low seven bits of Low's byte are at least N (1 to
/// 0x80).
inline tWord LowAtLeast(tWord Low, unsigned N)
{
  return Low + Ones * (0x80 - N);
}

/// The bits 7 of W's bytes, bit i for byte i: bit 7 of byte i moved to bit
/// 56 + i by its own power of two in the product, no two of them onto one
/// bit.
inline unsigned Mask8(tWord W)
{
  return unsigned(((W & Highs) * 0x0002040810204081ull) >> 56);
}

/// As scalarblocks::TextStops for N (16 or 32) bytes.
template <unsigned N>
inline uint32_t TextStops(const unsigned char *P, bool Markup, bool Letters)
{
  uint32_t special = 0, space = 0, lead = 0, continuation = 0;
  tWord w[N / 8], high = 0;
  for (unsigned k = 0; k < N / 8; k++) {
      w[k] = Load(P + 8 * k);
      tWord low = w[k] & Lows, atLeast21 = LowAtLeast(low, 0x21);
      tWord plain = atLeast21 & ~(LowAtLeast(low, 0x7F) | w[k]);  // 0x21..0x7E
      if (Markup)
         plain &= LowIsnt(low, '<') & LowIsnt(low, '&');
      special |= uint32_t(Mask8(~plain)) << 8 * k;
      space |= uint32_t(Mask8(LowAtLeast(low, 0x20) & ~(atLeast21 | w[k]))) << 8 * k;
      high |= w[k];
      }
  // Most blocks hold no high byte at all, and then no letter.
  if (Letters && (high & Highs)) {
     for (unsigned k = 0; k < N / 8; k++) {
         tWord low = w[k] & Lows;
         lead |= uint32_t(Mask8(w[k] & LowAtLeast(low, 0x43) & ~LowAtLeast(low, 0x60))) << 8 * k;  // 0xC3..0xDF
         continuation |= uint32_t(Mask8(w[k] & ~LowAtLeast(low, 0x40))) << 8 * k;  // 0x80..0xBF
         }
     }
  return blockstops::StopsOf<uint32_t>(special, space, lead, continuation, N == 32 ? 0xFFFFFFFFu : 0xFFFFu);
}

/// As scalarblocks::TextStops16.
inline unsigned TextStops16(const unsigned char *P, bool Markup, bool Letters)
{
  return TextStops<16>(P, Markup, Letters);
}

/// As scalarblocks::TextStops32.
inline uint32_t TextStops32(const unsigned char *P, bool Markup, bool Letters)
{
  return TextStops<32>(P, Markup, Letters);
}

/// As scalarblocks::TagStops16. The bytes before those of a word are the
/// word moved up by one byte, with the byte before it below; a high byte is
/// none of those looked for, whatever its low bits.
inline unsigned TagStops16(const unsigned char *P, unsigned char Before, unsigned &Pairs)
{
  unsigned stops = 0;
  Pairs = 0;
  tWord last = Before;
  for (unsigned k = 0; k < 2; k++) {
      tWord w = Load(P + 8 * k);
      tWord before = w << 8 | last;
      last = w >> 56;
      tWord low = w & Lows, lowBefore = before & Lows;
      tWord go = (LowIsnt(low, '>') & ((LowIsnt(low, '"') & LowIsnt(low, '\'')) | LowIsnt(lowBefore, '=') | before)) | w;
      tWord a = lowBefore | Ones * 0x20, b = low | Ones * 0x20;
      tWord pairs = ((LowIsnt(a, 'd') | LowIsnt(b, 'd')) & (LowIsnt(a, 'y') | LowIsnt(b, 'l'))) | w | before;
      stops |= Mask8(~go) << 8 * k;
      Pairs |= Mask8(~pairs) << 8 * k;
      }
  return stops;
}

/// As scalarblocks::FindByte: glibc's memchr, which took no more time
/// than eight bytes a step inline, even on an attribute value's few bytes.
inline const unsigned char *FindByte(const unsigned char *P, const unsigned char *End, unsigned char C)
{
  return (const unsigned char *)memchr(P, C, size_t(End - P));
}

} // namespace portableblocks
