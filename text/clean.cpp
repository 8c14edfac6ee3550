// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline on the fast path, for the texts that need the working
// buffer.
#include "text/clean.h"

#include <string.h>

#include <vdr/tools.h>
#include "text/compact.h"
#include "text/convert.h"
#include "text/reference.h"
#include "text/tags.h"
#include "text/tools.h"

namespace fast {

namespace {

// The one working buffer of the fast path; the plugin parses on one thread.
enum { WorkRoom = 16384 };  // the largest field's room
char Work[WorkRoom];

}  // namespace

const char *CleanInWork(const char *Raw, size_t Room, bool Strip, const char *Set, size_t &Length)
{
  if (Room > WorkRoom)
     return reference::CleanText(Raw, Room, Strip, Length);
  if (!Set)
     CopyCompactUtf8(Work, Room, Raw);
  else {
     ConvertText(Work, Room, Raw, Set);
     compactspace(Work);
     }
  if (Strip && !striphtml(Work))
     reference::striphtml(Work);
  Length = strlen(Work);
  return Work;
}

}  // namespace fast
