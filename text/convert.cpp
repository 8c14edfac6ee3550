// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Conversion with a converter cache: opening a converter costs far more
// than converting one field.
#include "text/convert.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace fast {

namespace {

// Raw texts are UTF-8 as the XML parser delivers them.
const char *const RawCharacterSet = "UTF8";

// --- cConverters ----------------------------------------------------------------

// Each target set keeps its converter, or the fact that it can't be opened.
class cConverters {
private:
  struct tEntry {
    std::string to;
    iconv_t cd;
  };
  std::vector<tEntry> entries;
public:
  ~cConverters()
  {
    for (const tEntry &e : entries) {
        if (e.cd != (iconv_t)-1)
           iconv_close(e.cd);
        }
  }
  /// The converter to To, or (iconv_t)-1; reset it before use.
  iconv_t Get(const char *To)
  {
    for (const tEntry &e : entries) {
        if (e.to == To)
           return e.cd;
        }
    entries.push_back(tEntry{ To, iconv_open(To, RawCharacterSet) });
    return entries.back().cd;
  }
};

cConverters &Converters(void)
{
  static cConverters converters;
  return converters;
}

}  // namespace

// --- ConvertText -------------------------------------------------------------------

void ConvertText(char *Buffer, size_t Room, const char *Raw, const char *Set)
{
  *Buffer = 0;
  iconv_t cd = Converters().Get(Set);
  if (cd == (iconv_t)-1)
     return;
  iconv(cd, NULL, NULL, NULL, NULL);  // the initial state, as a fresh converter has it
  char *in = const_cast<char *>(Raw);
  size_t inLeft = strlen(Raw);
  char *out = Buffer;
  size_t outLeft = Room - 1;
  while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != (size_t)-1)
           break;
        if (errno != EILSEQ)
           break;  // full buffer, or an incomplete sequence at the end
        size_t n = Utf8StrictLength((const unsigned char *)in, inLeft);
        if (!n || !outLeft)
           break;  // invalid input ends the text
        *out++ = '?';
        outLeft--;
        in += n;
        inLeft -= n;
        }
  *out = 0;
}

}  // namespace fast
