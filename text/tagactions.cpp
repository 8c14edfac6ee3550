// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The void elements, for the rare look-up the cleaner makes of them.
#include "text/tagactions.h"

bool IsVoidElement(const char *Name, size_t N)
{
  static const char *const Void[] = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                      "param", "source", "track", "wbr" };
  for (const char *v : Void) {
      if (SameWord(Name, N, v))
         return true;
      }
  return false;
}
