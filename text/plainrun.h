// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plain-text scan: how far a text runs that every cleaning step leaves
// as it is. The setters' fast path and the markup cleaner's text runs both
// read plain text with it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text/blocks.h"
#include "text/byteclass.h"

namespace plainrun {

constexpr tByteClass PlainInMarkup = ByteClass([](int c) { return c > 0x20 && c < 0x7F && c != '<' && c != '&'; });
constexpr tByteClass PlainAscii = ByteClass([](int c) { return c > 0x20 && c < 0x7F; });

/// Whether C is a byte every step leaves as it is: printable ASCII, for
/// Markup neither '<' nor '&'.
inline bool IsPlainByte(unsigned char C, bool Markup)
{
  return Markup ? PlainInMarkup(char(C)) : PlainAscii(char(C));
}

/// Whether a two-byte letter U+00C0..U+07FF (a lead 0xC3..0xDF and one
/// continuation byte) starts at P, before End: never white space,
/// zero-width or control.
inline bool IsPlainLetter(const unsigned char *P, const unsigned char *End)
{
  return End - P >= 2 && P[0] >= 0xC3 && P[0] <= 0xDF && (P[1] & 0xC0) == 0x80;
}

/// The first stop of the blocks from P on, or where fewer than sixteen
/// bytes are left: thirty-two bytes a step, as long as that many are.
inline const unsigned char *BlockStop(const unsigned char *P, const unsigned char *End, bool Markup, bool Letters)
{
  for (; End - P >= 32; P += 32) {
      if (uint32_t stops = blocks::TextStops32(P, Markup, Letters))
         return P + __builtin_ctz(stops);
      }
  for (; End - P >= 16; P += 16) {
      if (unsigned stops = blocks::TextStops16(P, Markup, Letters))
         return P + __builtin_ctz(stops);
      }
  return P;
}

/// Where the plain text that starts at P ends (End at the latest): plain
/// bytes and, for Letters, plain letters, with single spaces between them;
/// a space that no plain byte or letter follows ends it.
inline const unsigned char *PlainEnd(const unsigned char *P, const unsigned char *End, bool Markup, bool Letters)
{
  for (;;) {
      P = BlockStop(P, End, Markup, Letters);
      if (P >= End)
         return End;
      if (IsPlainByte(*P, Markup))
         P++;  // fewer than sixteen bytes left, or a block's end
      else if (*P == ' ' && P + 1 < End && IsPlainByte(P[1], Markup))
         P += 2;  // a space at a block's end
      else if (Letters && *P == ' ' && IsPlainLetter(P + 1, End))
         P += 3;
      else if (Letters && IsPlainLetter(P, End))
         P += 2;
      else
         return P;
      }
}

} // namespace plainrun
