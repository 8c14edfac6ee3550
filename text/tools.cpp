// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: the functions the plugin calls, and which path runs them.
#include "text/tools.h"

#include <iconv.h>

#include "text/entities.h"
#include "text/path.h"
#include "text/reference.h"
#include "text/tags.h"

// --- charsetconv ------------------------------------------------------------------

int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To)
{
  if (!To || !From) {
     esyslog("Deverezu: charsetconv(): charset is not valid");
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
  if (ReferencePathOnly || !fast::htmlcharconv(Text, Table, Count))
     reference::htmlcharconv(Text, Table, Count);
  return Text;
}

// --- striphtml ----------------------------------------------------------------------

char *striphtml(char *Text)
{
  if (!Text)
     return NULL;
  if (ReferencePathOnly || !fast::striphtml(Text))
     reference::striphtml(Text);
  return Text;
}

// --- myrealloc ----------------------------------------------------------------------

void *myrealloc(void *Block, unsigned int Size)
{
  return Block ? realloc(Block, Size) : malloc(Size);
}
