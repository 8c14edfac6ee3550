// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The step every fast block classifier shares: from the classes of a
// block's bytes to where plain text stops in it, as
// scalarblocks::TextStops defines it.
#pragma once

#include <stdint.h>

namespace blockstops {

/// The classes of sixteen bytes that TextStops reads, bit i for byte i:
/// what stops plain text but for letters, the spaces, the leads and the
/// continuation bytes of two-byte letters.
struct tTextClasses {
  unsigned special, space, lead, continuation;
  };

/// The stops of a block of N bits (16 or 32; All has the N bits) from its
/// classes, bit i for byte i: Special what stops plain text but for
/// letters, Space the spaces, Lead and Continuation the leads 0xC3..0xDF
/// and the continuation bytes; without Letters pass no leads and
/// continuations.
template <typename T>
inline T StopsOf(T Special, T Space, T Lead, T Continuation, T All)
{
  // Without a branch on the bytes: whether a block holds letters is as
  // hard to foresee as the text's words.
  Special &= ~((Lead & Continuation >> 1) | (Continuation & Lead << 1));  // the letters' bytes
  T plainAfter = (~Special & All) >> 1;
  return (Special & ~Space) | (Space & ~plainAfter);
}

/// The stops of a block of sixteen bytes from their classes.
inline unsigned Stops16(const tTextClasses &C)
{
  return StopsOf<unsigned>(C.special, C.space, C.lead, C.continuation, 0xFFFFu);
}

/// The stops of two blocks of sixteen read as one, A's bytes first: a run
/// of text takes half the steps.
inline uint32_t Stops32(const tTextClasses &A, const tTextClasses &B)
{
  return StopsOf<uint32_t>(A.special | B.special << 16, A.space | B.space << 16, A.lead | B.lead << 16,
                           A.continuation | B.continuation << 16, 0xFFFFFFFFu);
}

} // namespace blockstops
