// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Character references as HTML reads them: every named reference of HTML5
// with its semicolon (names case-sensitive), &#N; and &#xH; for every code
// point.
#pragma once

#include <stddef.h>

enum { MaxReferenceCodePoints = 2 };  ///< the most code points one reference stands for

/// The reference at P (a '&'; End is the text's end) decoded into Out:
/// returns the bytes it takes, 0 when none starts there (the '&' is then
/// text). Count gets the number of code points, 0 for a reference to a
/// control character other than tab, line feed, form feed and carriage
/// return. &#0;, surrogates and values above 0x10FFFF give U+FFFD, &#128;
/// to &#159; the windows-1252 characters. The UTF-8 form of what it gives
/// is never longer than the reference.
inline size_t DecodeReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count);

/// DecodeReference for a numeric reference (P[1] is '#', P + 3 <= End).
size_t DecodeNumericReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count);
/// DecodeReference for a named one (P[1] is not '#', P + 3 <= End).
size_t DecodeNamedReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count);

// Inline, so each kind of reference pays for its own decoder's call only.
inline size_t DecodeReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  if (End - P < 3)
     return 0;
  return P[1] == '#' ? DecodeNumericReference(P, End, Out, Count) : DecodeNamedReference(P, End, Out, Count);
}
