// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline behind one seam: what a field stores of a raw text.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#include <vdr/tools.h>

#include "text/path.h"
#include "text/reference.h"

/// The raw text Raw (UTF-8 as the XML parser delivers it; null taken as
/// empty) cleaned for a field of Room bytes: converted to the system
/// character set (a character it lacks becomes "?"; invalid input, a full
/// room or a converter that can't be opened end the text at a character
/// boundary), compacted, for Strip also cleaned of tags and references.
/// Returns the text, at most Room - 1 bytes and valid until the next call
/// (it may be Raw itself), and its length in Length.
inline const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length);

namespace fast {

// Bytes that every step leaves as they are: printable ASCII, which converts
// to itself in a UTF-8 system, isn't white space to compact, and neither
// opens or closes a tag nor starts a reference.
struct tPlainBytes {
  bool plain[256];
  constexpr tPlainBytes(void)
  : plain()
  {
    for (int c = 0; c < 256; c++)
        plain[c] = c > 0x20 && c < 0x80 && c != '<' && c != '>' && c != '&';
  }
};
constexpr tPlainBytes PlainBytes;

/// The length of Raw if it is wholly plain and fits in Room - 1 bytes, else
/// -1: in a UTF-8 system such a text is its own cleaned form.
inline ssize_t PlainLength(const char *Raw, size_t Room)
{
  for (size_t i = 0; i < Room; i++) {
      unsigned char c = (unsigned char)Raw[i];
      if (!c)
         return ssize_t(i);
      if (!PlainBytes.plain[c])
         return -1;
      }
  return -1;  // to be cut at the room
}

/// CleanText on the fast path for a text that isn't plain, or in a system
/// character set other than UTF-8 (Set, else null): in the working buffer.
const char *CleanInWork(const char *Raw, size_t Room, bool Strip, const char *Set, size_t &Length);

/// CleanText on the fast path. Inline, so a plain text costs a setter no
/// call: feeds of many tiny items are mostly that.
inline const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  if (!Raw)
     Raw = "";
  const char *set = cCharSetConv::SystemCharacterTable();
  if (!set) {
     ssize_t plain = PlainLength(Raw, Room);
     if (plain >= 0) {
        Length = size_t(plain);
        return Raw;
        }
     }
  return CleanInWork(Raw, Room, Strip, set, Length);
}

}  // namespace fast

// Inline: a setter call costs no more than the path's own.
inline const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  if (ReferencePathOnly)
     return reference::CleanText(Raw, Room, Strip, Length);
  return fast::CleanText(Raw, Room, Strip, Length);
}
