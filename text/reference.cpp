// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The reference path: each step as plainly as it can be written.
#include "text/reference.h"

#include <errno.h>
#include <iconv.h>

#include <vector>

#include "text/utf8.h"

namespace reference {

// --- htmlcharconv -----------------------------------------------------------------

char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count)
{
  if (!Text || !Table)
     return NULL;
  for (unsigned int i = 0; i < Count; i++) {
      const char *key = Table[i].key;
      const char *value = Table[i].value;
      if (!key || !*key || !value || strcmp(key, value) == 0)
         continue;
      size_t k = strlen(key);
      size_t v = strlen(value);
      for (char *hit = strstr(Text, key); hit; hit = strstr(Text, key)) {
          if (v > k) {
             esyslog("Deverezu: htmlcharconv(): cannot reallocate string");
             return Text;
             }
          memmove(hit + v, hit + k, strlen(hit + k) + 1);
          memcpy(hit, value, v);
          }
      }
  return Text;
}

// --- striphtml ----------------------------------------------------------------------

char *striphtml(char *Text)
{
  if (!Text)
     return NULL;
  reference::htmlcharconv(Text, ParagraphTable, ParagraphTableRows);
  // A "<" adds one, a ">" takes one, neither is copied; other bytes are
  // copied while the counter is 0 or below. 128 "<" wrap it to -128.
  signed char depth = 0;
  char *out = Text;
  for (const char *p = Text; *p; p++) {
      if (*p == '<')
         depth = (signed char)(depth + 1);
      else if (*p == '>')
         depth = (signed char)(depth - 1);
      else if (depth <= 0)
         *out++ = *p;
      }
  *out = 0;
  return reference::htmlcharconv(Text, EntityTableFor(cCharSetConv::SystemCharacterTable()), EntityTableRows);
}

// --- The setter pipeline ----------------------------------------------------------------

namespace {

// charsetconv from "UTF8" to Set into Buffer (room Room - 1, Buffer already
// zeros), going on past a character the set lacks with one "?" for it.
// Invalid input, an incomplete sequence at the end and a full buffer end the
// text; a converter that can't be opened leaves it empty.
void Convert(char *Buffer, size_t Room, const char *Raw, const char *Set)
{
  iconv_t cd = iconv_open(Set, "UTF8");
  if (cd == (iconv_t)-1)
     return;
  char *in = const_cast<char *>(Raw);
  size_t inLeft = strlen(Raw);
  char *out = Buffer;
  size_t outLeft = Room - 1;
  while (iconv(cd, &in, &inLeft, &out, &outLeft) == (size_t)-1 && errno == EILSEQ) {
        size_t n = Utf8StrictLength((const unsigned char *)in, inLeft);
        if (!n || !outLeft)
           break;  // invalid input, or no room for the "?"
        *out++ = '?';
        outLeft--;
        in += n;
        inLeft -= n;
        }
  iconv_close(cd);
}

}  // namespace

const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  static std::vector<char> buffer;
  static std::vector<char> field;
  const char *set = cCharSetConv::SystemCharacterTable();
  buffer.assign(Room, 0);
  Convert(buffer.data(), Room, Raw ? Raw : "", set ? set : "UTF-8");
  compactspace(buffer.data());
  if (Strip)
     reference::striphtml(buffer.data());
  field.assign(Room, 0);
  Utf8Strn0Cpy(field.data(), buffer.data(), int(Room));
  Length = strlen(field.data());
  return field.data();
}

}  // namespace reference
