// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline behind one seam: what a field stores of a raw text.
#pragma once

#include <stddef.h>
#include <string.h>
#include <sys/types.h>

#include <vdr/tools.h>

#include "text/plainrun.h"

/// The largest room of a field CleanText serves: a description's.
enum { MaxFieldRoom = 16384 };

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
/// the next call (it may be within Raw), its length in Length, and in Lead
/// the bytes of the list marker it starts with ("• " or "N. " in the set;
/// 0 for none).
inline const char *CleanText(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length, size_t &Lead);

/// Past the list marker a stored text T starts with ("• " or "N. " in the
/// system character set): the marker ends with its space, the only one in
/// it. T itself where it has no space.
inline const char *PastMarker(const char *T)
{
  const char *space = strchr(T, ' ');
  return space ? space + 1 : T;
}

/// The N bytes at T without their trailing spaces and line breaks: the
/// new length.
size_t TrimEnd(const char *T, size_t N);

/// Cuts the UTF-8 text T (length N) for Limit bytes: where it doesn't fit,
/// or where Mark says so (Mark null: no mark), at a character boundary that
/// leaves room for the mark, trimmed, the mark appended. T has the room.
/// The new length.
size_t CutUtf8(char *T, size_t N, size_t Limit, const char *Mark, bool Cut);

/// The title for an item that has only a description (Description, as a
/// field stores it): its first line, and past 100 characters cut at the
/// last space within them (else at 100) with the mark. Returns the text,
/// valid until the next call, and its length in Length.
const char *TitleFromText(const char *Description, size_t Room, size_t &Length);

// --- The plain-text skip ------------------------------------------------------------

/// Where the plain text in Raw starts and its length (Start, the return)
/// if every step leaves it as it is but for white space before it, and it
/// fits in Room - 1 bytes; else -1. Plain: text/plainrun.h, for Letters
/// with the two-byte letters (what is plain in UTF-8).
inline ssize_t PlainLength(const char *Raw, size_t Room, bool Markup, bool Letters, size_t &Start)
{
  size_t len = strnlen(Raw, Room);
  const unsigned char *p = (const unsigned char *)Raw;
  size_t i = 0;
  while (i < len && (p[i] == ' ' || p[i] == '\n' || p[i] == '\t' || p[i] == '\r'))
        i++;  // white space all rules drop
  Start = i;
  if (len == Room || (len - i > Room - 1))
     return -1;  // the text goes on past the room, or doesn't fit it
  if (plainrun::PlainEnd(p + i, p + len, Markup, Letters) != p + len)
     return -1;
  return ssize_t(len - i);
}

/// Whether the system character set Table (not UTF-8) holds printable
/// ASCII as itself, so that plain ASCII is stored as it stands.
bool KeepsPlainAscii(const char *Table);

/// CleanText for a text that isn't plain: in the working buffers.
const char *CleanInWork(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length, size_t &Lead);

// Inline, so a plain text costs a setter no call: feeds of many tiny items
// are mostly that. The one place that decides whether a text takes the
// fast path: in UTF-8 plain letters too, in another set that keeps ASCII
// plain ASCII only.
inline const char *CleanText(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length, size_t &Lead)
{
  if (!Raw)
     Raw = "";
  Lead = 0;
  const char *table = cCharSetConv::SystemCharacterTable();
  if (!Cut && (!table || KeepsPlainAscii(table))) {
     size_t start;
     ssize_t plain = PlainLength(Raw, Room, Kind != tkPlain, !table, start);
     if (plain >= 0) {
        Length = size_t(plain);
        return Raw + start;
        }
     }
  return CleanInWork(Raw, Room, Kind, Cut, Length, Lead);
}
