// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The void elements, for the rare look-up the cleaner makes of them.
#include "text/tagactions.h"

bool IsVoidElement(const char *Name, size_t N)
{
  static const char *const Void[] = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                      "param", "source", "track", "wbr" };
  for (const char *v : Void) {
      size_t i = 0;
      while (i < N && v[i] && TagLower(Name[i]) == v[i])
            i++;
      if (i == N && !v[i])
         return true;
      }
  return false;
}
