// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline: the fast path, and the choice of path.
#include "text/clean.h"

#include <string.h>

#include "host/tools.h"
#include "text/compact.h"
#include "text/convert.h"
#include "text/path.h"
#include "text/reference.h"
#include "text/tags.h"
#include "text/tools.h"

const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  if (ReferencePathOnly)
     return reference::CleanText(Raw, Room, Strip, Length);
  return fast::CleanText(Raw, Room, Strip, Length);
}

namespace fast {

namespace {

// The one working buffer of the fast path; the plugin parses on one thread.
enum { WorkRoom = 16384 };  // the largest field's room
char Work[WorkRoom];

// Bytes that every step leaves as they are: printable ASCII, which converts
// to itself in a UTF-8 system, isn't white space to compact, and neither
// opens or closes a tag nor starts a reference.
struct tPlainBytes {
  bool plain[256];
  tPlainBytes(void)
  {
    for (int c = 0; c < 256; c++)
        plain[c] = c > 0x20 && c < 0x80 && c != '<' && c != '>' && c != '&';
  }
};

// The length of Raw if it is wholly plain and fits in Room - 1 bytes, else
// -1: in a UTF-8 system such a text is its own cleaned form.
ssize_t PlainLength(const char *Raw, size_t Room)
{
  static const tPlainBytes bytes;
  for (size_t i = 0; i < Room; i++) {
      unsigned char c = (unsigned char)Raw[i];
      if (!c)
         return ssize_t(i);
      if (!bytes.plain[c])
         return -1;
      }
  return -1;  // to be cut at the room
}

}  // namespace

const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  if (!Raw)
     Raw = "";
  if (Room > WorkRoom)
     return reference::CleanText(Raw, Room, Strip, Length);
  const char *set = cCharSetConv::SystemCharacterTable();
  if (!set) {
     ssize_t plain = PlainLength(Raw, Room);
     if (plain >= 0) {
        Length = size_t(plain);
        return Raw;
        }
     CopyCompactUtf8(Work, Room, Raw);
     }
  else {
     ConvertText(Work, Room, Raw, set);
     compactspace(Work);
     }
  if (Strip && !striphtml(Work))
     reference::striphtml(Work);
  Length = strlen(Work);
  return Work;
}

}  // namespace fast
