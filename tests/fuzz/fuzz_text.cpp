// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: the text cleaning functions and the item setters on
// arbitrary bytes. The first byte picks the operation, the system character
// set and the parser's cut; the rest is the text.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "feed/item.h"
#include "text/tools.h"
#include "fuzz_common.h"
#include "support/layoutcheck.h"
#include "text/utf8.h"

namespace {

using fuzz::Check;

// Whether S is ISO-8859-15 as a cleaned title or description stores it:
// no control byte but '\n'.
bool ValidLatin9(const char *S)
{
  for (const unsigned char *p = (const unsigned char *)S; *p; p++) {
      if ((*p < 0x20 && *p != '\n') || (*p >= 0x7F && *p < 0xA0))
         return false;
      }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  if (Size < 1)
     return 0;
  unsigned op = Data[0];
  // An exactly sized, terminated copy: a byte written or read past the end
  // is a sanitizer report.
  size_t n = Size - 1;
  char *text = (char *)malloc(n + 1);
  memcpy(text, Data + 1, n);
  text[n] = 0;
  size_t len = strlen(text);
  bool mayIndent = layoutcheck::MayIndent(text);
  bool latin = op & 0x80;
  bool cut = op & 0x40;
  cCharSetConv::SetSystemCharacterTable(latin ? "ISO-8859-15" : nullptr);
  switch (op & 3) {
    case 0:
    case 1: {
         bool oneLine = op & 1;
         Check((oneLine ? striphtmlline(text) : striphtml(text)) == text, "striphtml returns its text");
         Check(strlen(text) <= len, "striphtml never grows a text");
         Check(Utf8Valid(text), "striphtml gives valid UTF-8");
         Check(layoutcheck::LayoutFault(text, mayIndent).empty(), "striphtml lays the text out");
         Check(!oneLine || !strchr(text, '\n'), "striphtmlline gives one line");
         break;
         }
    case 2: {
         char out[64];
         int r = charsetconv(out, sizeof(out), text, int(len), "UTF8", latin ? "ISO-8859-15" : "UTF-8");
         Check(r >= -1 && r <= int(sizeof(out)), "charsetconv gives a count within the room or -1");
         break;
         }
    case 3: {
         cItem item;
         item.SetField(cItem::fTitle, text, cut);
         item.SetField(cItem::fDescription, text, cut);
         item.SetField(cItem::fDate, text, cut);
         item.SetField(cItem::fLink, text, cut);
         Check(strlen(item.GetTitle()) < cItem::TitleRoom, "title within its room");
         Check(strlen(item.GetDescription()) < cItem::DescriptionRoom, "description within its room");
         Check(strlen(item.GetDate()) < cItem::DateRoom, "date within its room");
         Check(strlen(item.GetLink()) < cItem::LinkRoom, "link within its room");
         Check(!strchr(item.GetTitle(), '\n'), "a title is one line");
         if (latin)
            Check(ValidLatin9(item.GetTitle()) && ValidLatin9(item.GetDescription()), "ISO-8859-15 stored");
         else {
            Check(Utf8Valid(item.GetTitle()) && Utf8Valid(item.GetDescription()) && Utf8Valid(item.GetDate()) &&
                      Utf8Valid(item.GetLink()),
                  "UTF-8 stored");
            Check(layoutcheck::LayoutFault(item.GetTitle(), false).empty() && layoutcheck::LayoutFault(item.GetDescription(), mayIndent).empty(),
                  "title and description laid out");
            }
         item.TitleFromDescription();
         Check(strlen(item.GetTitle()) < cItem::TitleRoom, "a title from the description within its room");
         Check(latin || Utf8Valid(item.GetTitle()), "a title from the description in UTF-8");
         break;
         }
    }
  free(text);
  return 0;
}
