// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The table of tag names that do more than vanish.
#include "text/tagactions.h"

#include <string.h>

namespace {

struct tTagRow {
  const char *name;
  eTagAction action;
};

// Sorted by name.
const tTagRow TagRows[] = {
  { "address", taBlock }, { "article", taBlock }, { "aside", taBlock }, { "blockquote", taBlock },
  { "br", taBreak }, { "caption", taBlock }, { "center", taBlock }, { "dd", taBlock },
  { "details", taBlock }, { "div", taBlock }, { "dl", taBlock }, { "dt", taBlock },
  { "fieldset", taBlock }, { "figcaption", taBlock }, { "figure", taBlock }, { "footer", taBlock },
  { "form", taBlock }, { "h1", taBlock }, { "h2", taBlock }, { "h3", taBlock },
  { "h4", taBlock }, { "h5", taBlock }, { "h6", taBlock }, { "header", taBlock },
  { "hr", taBlock }, { "li", taBlock }, { "main", taBlock }, { "nav", taBlock },
  { "ol", taBlock }, { "p", taBlock }, { "pre", taPre }, { "script", taDrop },
  { "section", taBlock }, { "style", taDrop }, { "summary", taBlock }, { "table", taBlock },
  { "tbody", taBlock }, { "td", taSpace }, { "tfoot", taBlock }, { "th", taSpace },
  { "thead", taBlock }, { "tr", taBlock }, { "ul", taBlock },
  };

enum { LongestName = 10 };  // "blockquote", "figcaption"

}  // namespace

eTagAction TagAction(const char *Name, size_t N)
{
  if (N == 0 || N > LongestName)
     return taVanish;
  char lower[LongestName + 1];
  for (size_t i = 0; i < N; i++) {
      char c = Name[i];
      lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
      }
  lower[N] = 0;
  size_t lo = 0, hi = sizeof(TagRows) / sizeof(TagRows[0]);
  while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = strcmp(TagRows[mid].name, lower);
        if (c == 0)
           return TagRows[mid].action;
        if (c < 0)
           lo = mid + 1;
        else
           hi = mid;
        }
  return taVanish;
}
