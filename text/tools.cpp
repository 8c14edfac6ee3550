// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning's free functions, the interface of its chief header. The
// item setters reach the same cleaning in one pass through CleanText
// (text/clean.h): of these the plugin itself calls only myrealloc, for the
// download buffer; the others keep their contracts for any other caller,
// and the tests hold them to them.
#include "text/tools.h"

#include <iconv.h>
#include <stdlib.h>
#include <string.h>

#include "text/clean.h"
#include "text/markup.h"
#include "host/log.h"

// --- charsetconv ------------------------------------------------------------------

int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To)
{
  if (!To || !From) {
     LogError("charsetconv(): charset is not valid");
     return -1;
     }
  if (OutRoom < 0 || Length < 0)
     return -1;
  iconv_t cd = iconv_open(To, From);
  if (cd == (iconv_t)-1)
     return -1;
  char *in = const_cast<char *>(In);
  size_t inLeft = size_t(Length);
  char *out = Out;
  size_t outLeft = size_t(OutRoom);
  size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (result == (size_t)-1)
     return -1;
  return OutRoom - int(outLeft);
}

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
             LogError("htmlcharconv(): cannot reallocate string");
             return Text;
             }
          memmove(hit + v, hit + k, strlen(hit + k) + 1);
          memcpy(hit, value, v);
          }
      }
  return Text;
}

// --- striphtml ----------------------------------------------------------------------

namespace {

// Cleans Text into a buffer of its own: list markers, tabs in pre and
// U+0080..U+009F read as windows-1252 may make it longer than it was, by
// less than eight times and a marker. What the text had no bytes for is
// cut at a character boundary and trimmed, as a cut text is.
char *Strip(char *Text, bool OneLine)
{
  if (!Text)
     return NULL;
  size_t n = strlen(Text);
  size_t room = 8 * n + 32;
  char *copy = (char *)malloc(room + 1);
  if (!copy) {
     *Text = 0;
     return Text;
     }
  bool more;
  size_t lead;
  size_t m = CleanMarkup(Text, n, copy, room, OneLine, more, lead);
  size_t keep = TrimEnd(copy, CutUtf8(copy, m, n, NULL, false));
  memcpy(Text, copy, keep);
  Text[keep] = 0;
  free(copy);
  return Text;
}

} // namespace

char *striphtml(char *Text)
{
  return Strip(Text, false);
}

char *striphtmlline(char *Text)
{
  return Strip(Text, true);
}

// --- myrealloc ----------------------------------------------------------------------

void *myrealloc(void *Block, unsigned int Size)
{
  // When realloc() fails it returns null and Block stays allocated, so the caller must keep its
  // old pointer until the result is checked.
  return Block ? realloc(Block, Size) : malloc(Size);
}
