// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline behind one seam: what a field stores of a raw text.
#pragma once

#include <stddef.h>
#include <string.h>
#include <sys/types.h>

#include <vdr/tools.h>

#include "text/blocks.h"

/// How a field's text is cleaned.
enum eTextKind {
  tkPlain,  ///< date, link: converted and compacted only
  tkLine,   ///< title: cleaned of markup, its line breaks made spaces, marked when cut
  tkText,   ///< description: cleaned of markup, marked when cut
  };

/// The raw text Raw (UTF-8 as the XML parser delivers it; null taken as
/// empty) as a field of Room bytes stores it: for tkLine and tkText cleaned
/// of markup (text/markup.h), for tkPlain compacted (white space at either
/// end dropped, each run of bytes up to 0x20 inside cut to its first byte);
/// then converted to the system character set (text/charset.h). The text
/// ends at its first invalid UTF-8 sequence; a converter that can't be
/// opened leaves it empty. A text the room cuts, or one that Cut says was
/// cut before, is cut at a character boundary, trimmed of trailing white
/// space and, but for tkPlain, ends with the mark of the set; text and mark
/// fit the room. Returns the text, at most Room - 1 bytes and valid until
/// the next call (it may be within Raw), and its length in Length.
inline const char *CleanText(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length);

/// The title for an item that has only a description (Description, as a
/// field stores it): its first line, and past 100 characters cut at the
/// last space within them (else at 100) with the mark. Returns the text,
/// valid until the next call, and its length in Length.
const char *TitleFromText(const char *Description, size_t Room, size_t &Length);

// --- The plain-text skip ------------------------------------------------------------

/// Whether C is a byte every step leaves as it is: printable ASCII, for
/// Markup neither '<' nor '&'.
inline bool IsPlainByte(unsigned char C, bool Markup)
{
  return C > 0x20 && C < 0x7F && !(Markup && (C == '<' || C == '&'));
}

/// Where the plain text in Raw starts and its length (Start, the return)
/// if every step leaves it as it is but for white space before it, and it
/// fits in Room - 1 bytes; else -1. Plain: plain bytes with single spaces
/// between them, for Letters also the two-byte letters U+00C0..U+07FF
/// (what is plain in UTF-8).
inline ssize_t PlainLength(const char *Raw, size_t Room, bool Markup, bool Letters, size_t &Start)
{
  size_t len = strnlen(Raw, Room);
  const unsigned char *p = (const unsigned char *)Raw;
  size_t i = 0;
  while (i < len && (p[i] == ' ' || p[i] == '\n' || p[i] == '\t' || p[i] == '\r'))
        i++;  // white space all rules drop
  Start = i;
  if (len == Room || (len - i > Room - 1))
     return -1;
  while (i < len) {
        if (len - i >= 16) {
           unsigned stops = blocks::TextStops16(p + i, Markup, Letters);
           if (!stops) {
              i += 16;
              continue;
              }
           i += size_t(__builtin_ctz(stops));
           }
        if (IsPlainByte(p[i], Markup))
           i++;
        else if (p[i] == ' ' && i + 1 < len && (IsPlainByte(p[i + 1], Markup) || (Letters && p[i + 1] >= 0xC3 && p[i + 1] <= 0xDF)))
           i++;  // what follows is looked at on its own
        else if (Letters && p[i] >= 0xC3 && p[i] <= 0xDF && i + 1 < len && (p[i + 1] & 0xC0) == 0x80)
           i += 2;
        else
           return -1;
        }
  return ssize_t(len - Start);
}

/// CleanText for a text that isn't plain, or in a system character set
/// other than UTF-8: in the working buffer.
const char *CleanInWork(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length);

// Inline, so a plain text costs a setter no call: feeds of many tiny items
// are mostly that.
inline const char *CleanText(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length)
{
  if (!Raw)
     Raw = "";
  if (!Cut && !cCharSetConv::SystemCharacterTable()) {
     size_t start;
     ssize_t plain = PlainLength(Raw, Room, Kind != tkPlain, true, start);
     if (plain >= 0) {
        Length = size_t(plain);
        return Raw + start;
        }
     }
  return CleanInWork(Raw, Room, Kind, Cut, Length);
}
