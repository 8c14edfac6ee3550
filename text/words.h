// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Eight bytes at a time in a plain 64-bit word: the scalar kernels the fast
// path reads text with between its byte loops. Each answers for a word as
// loaded from memory (memcpy), in either byte order.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace words {

const uint64_t Ones = 0x0101010101010101ull;
const uint64_t High = 0x8080808080808080ull;  ///< the top bit of every byte

/// The word at P.
inline uint64_t Load(const void *P)
{
  uint64_t w;
  memcpy(&w, P, 8);
  return w;
}

/// Whether a byte of W has its top bit set.
inline bool HasHighByte(uint64_t W)
{
  return (W & High) != 0;
}

/// Whether a byte of W is '<' or '>': they are the only bytes that give 0x3E
/// when or-ed with 0x02.
inline bool HasBracket(uint64_t W)
{
  uint64_t x = (W | Ones * 0x02) ^ (Ones * 0x3E);
  return ((x - Ones) & ~x & High) != 0;
}

/// The index in memory order of the lowest byte whose top bit is set in
/// Flagged (nonzero, only top bits set).
inline size_t FirstFlaggedByte(uint64_t Flagged)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return size_t(__builtin_ctzll(Flagged)) >> 3;
#else
  return size_t(__builtin_clzll(Flagged)) >> 3;
#endif
}

/// Flags (top bits) moved on to the next byte in memory order; Before
/// flags the first byte.
inline uint64_t FlagsOfPreviousByte(uint64_t Flags, bool Before)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return Flags << 8 | (Before ? 0x80ull : 0);
#else
  return Flags >> 8 | (Before ? 0x80ull << 56 : 0);
#endif
}

/// Where the compacting copy must stop in W (flags, top bits): at a byte
/// with the top bit, and at white space (0x01..0x20) right after white
/// space; Before tells whether the byte before W is white space. Bytes
/// below 0x21 are found where the top bit stays clear after each byte is
/// or-ed to 0x80 and 0x21 taken off it, so nothing borrows; a wrong flag in
/// a byte with the top bit comes no earlier than that byte's own flag.
inline uint64_t CompactStops(uint64_t W, bool Before)
{
  uint64_t space = ~((W | High) - Ones * 0x21) & High;
  return (W & High) | (space & FlagsOfPreviousByte(space, Before));
}

}  // namespace words
