// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: the text cleaning functions and the item setters on
// arbitrary bytes. The first byte picks the operation and the system
// character set; the rest is the text.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "feed/item.h"
#include "text/tools.h"
#include "fuzz_common.h"
#include "text/utf8.h"

namespace {

using fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SysLogLevel = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  unsigned op = data[0];
  // An exactly sized, terminated copy: a byte written or read past the end
  // is a sanitizer report.
  size_t n = size - 1;
  char *text = (char *)malloc(n + 1);
  memcpy(text, data + 1, n);
  text[n] = 0;
  size_t len = strlen(text);
  bool latin = op & 0x80;
  cCharSetConv::SetSystemCharacterTable(latin ? "ISO-8859-15" : nullptr);
  switch (op & 3) {
    case 0:
      Check(striphtml(text) == text, "striphtml returns its text");
      Check(strlen(text) <= len, "striphtml never grows a text");
      break;
    case 1:
      Check(htmlcharconv(text, EntityTable, EntityTableRows) == text, "htmlcharconv returns its text");
      Check(strlen(text) <= len, "the entity table never grows a text");
      Check(htmlcharconv(text, ParagraphTable, ParagraphTableRows) == text, "htmlcharconv returns its text");
      break;
    case 2: {
      char out[64];
      int r = charsetconv(out, sizeof(out), text, int(len), "UTF8", latin ? "ISO-8859-15" : "UTF-8");
      Check(r >= -1 && r <= int(sizeof(out)), "charsetconv gives a count within the room or -1");
      break;
    }
    case 3: {
      cItem item;
      item.SetTitle(text);
      item.SetDescription(text);
      item.SetDate(text);
      item.SetLink(text);
      Check(strlen(item.GetTitle()) < cItem::TitleRoom, "title within its room");
      Check(strlen(item.GetDescription()) < cItem::DescriptionRoom, "description within its room");
      Check(strlen(item.GetDate()) < cItem::DateRoom, "date within its room");
      Check(strlen(item.GetLink()) < cItem::LinkRoom, "link within its room");
      if (!latin && Utf8Valid(text))
        Check(Utf8Valid(item.GetTitle()) && Utf8Valid(item.GetDescription()) && Utf8Valid(item.GetDate()) &&
                  Utf8Valid(item.GetLink()),
              "UTF-8 in, UTF-8 stored");
      break;
    }
  }
  free(text);
  return 0;
}
