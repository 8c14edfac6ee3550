// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Conversion into the system character set with stand-ins.
#include "text/charset.h"

#include <errno.h>
#include <string.h>

#include <memory>
#include <vector>

#include "text/transliterations.h"
#include "text/utf8.h"

namespace {

// Raw texts are UTF-8 as the XML parser delivers them.
const char *const RawCharacterSet = "UTF-8";

const char Ellipsis[] = "\xE2\x80\xA6";

// The stand-in of C as UTF-8, or null.
const char *Transliteration(unsigned C, size_t &N)
{
  size_t lo = 0, hi = TransliterationCount;
  while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (TransliterationCodes[mid] < C)
           lo = mid + 1;
        else
           hi = mid;
        }
  if (lo == TransliterationCount || TransliterationCodes[lo] != C)
     return NULL;
  N = size_t(TransliterationStarts[lo + 1] - TransliterationStarts[lo]);
  return TransliterationText + TransliterationStarts[lo];
}

}  // namespace

// --- cTargetSet -------------------------------------------------------------------

cTargetSet::cTargetSet(const char *Name)
: name(Name ? Name : "")
, to((iconv_t)-1)
, from((iconv_t)-1)
, keepsAscii(true)
, mark(Ellipsis)
{
  if (Utf8())
     return;
  to = iconv_open(Name, RawCharacterSet);
  from = iconv_open(RawCharacterSet, Name);
  if (to == (iconv_t)-1)
     return;
  char ascii[0x60], converted[0x60 * 8];
  ascii[0] = '\n';
  for (int c = 0x20; c < 0x7F; c++)
      ascii[c - 0x1F] = char(c);
  size_t safe;
  bool full;
  size_t n = Convert(ascii, sizeof(ascii), converted, sizeof(converted), 0, safe, full);
  keepsAscii = n == sizeof(ascii) && memcmp(ascii, converted, n) == 0;
  char m[16];
  n = Convert(Ellipsis, 3, m, sizeof(m), 0, safe, full);
  mark = n && m[0] != '?' ? std::string(m, n) : std::string("...");
}

cTargetSet::~cTargetSet()
{
  if (to != (iconv_t)-1)
     iconv_close(to);
  if (from != (iconv_t)-1)
     iconv_close(from);
}

cTargetSet &cTargetSet::Get(const char *Name)
{
  static std::vector<std::unique_ptr<cTargetSet>> sets;
  static cTargetSet *last = NULL;
  const char *key = Name ? Name : "";
  if (last && last->name == key)
     return *last;
  for (const auto &s : sets) {
      if (s->name == key)
         return *(last = s.get());
      }
  sets.emplace_back(new cTargetSet(Name));
  return *(last = sets.back().get());
}

// C's stand-in converted into Out (room Room) in Written: the first of its
// alternatives that converts whole, a character of it the set lacks given
// its own stand-in (a few deep). False if C has none or none fits; an empty
// alternative is a stand-in that shows nothing.
bool cTargetSet::StandIn(unsigned C, char *Out, size_t Room, int Depth, size_t &Written)
{
  size_t n;
  const char *t = Depth < 4 ? Transliteration(C, n) : NULL;
  if (!t)
     return false;
  for (const char *a = t, *end = t + n;;) {
      const char *z = (const char *)memchr(a, 0, size_t(end - a));
      if (Alternative(a, z ? size_t(z - a) : size_t(end - a), Out, Room, Depth, Written))
         return true;
      if (!z)
         return false;
      a = z + 1;
      }
}

bool cTargetSet::Alternative(const char *A, size_t N, char *Out, size_t Room, int Depth, size_t &Written)
{
  char *in = const_cast<char *>(A);
  char *out = Out;
  size_t outLeft = Room;
  while (N) {
        if (iconv(to, &in, &N, &out, &outLeft) != (size_t)-1)
           break;
        if (errno != EILSEQ)
           return false;
        size_t len = Utf8StrictLength((const unsigned char *)in, N);
        size_t m;
        if (!StandIn(Utf8Decode((const unsigned char *)in, len), out, outLeft, Depth + 1, m))
           return false;
        out += m;
        outLeft -= m;
        in += len;
        N -= len;
        }
  Written = size_t(out - Out);
  return true;
}

size_t cTargetSet::Convert(const char *In, size_t N, char *Out, size_t Limit, size_t Reserve, size_t &Safe, bool &Full)
{
  Full = false;
  if (Reserve > Limit)
     Reserve = Limit;
  iconv(to, NULL, NULL, NULL, NULL);  // the initial state, as a fresh converter has it
  char *in = const_cast<char *>(In);
  size_t inLeft = N;
  char *out = Out;
  size_t outLeft = Limit - Reserve;
  bool reserved = true;
  // The room is full: the reserve goes too, or the text is cut.
  auto release = [&]() {
    if (!reserved) {
       Full = true;
       return false;
       }
    Safe = size_t(out - Out);
    outLeft += Reserve;
    reserved = false;
    return true;
    };
  while (inLeft) {
        if (iconv(to, &in, &inLeft, &out, &outLeft) != (size_t)-1)
           break;
        if (errno == E2BIG) {
           if (!release())
              break;
           continue;
           }
        size_t n = errno == EILSEQ ? Utf8StrictLength((const unsigned char *)in, inLeft) : 0;
        if (!n)
           break;  // invalid or cut-off input ends the text
        char unit[32];
        size_t m;
        if (!StandIn(Utf8Decode((const unsigned char *)in, n), unit, sizeof(unit), 0, m))
           unit[0] = '?', m = 1;
        if (m > outLeft && !(release() && m <= outLeft)) {
           Full = true;
           break;
           }
        memcpy(out, unit, m);
        out += m;
        outLeft -= m;
        in += n;
        inLeft -= n;
        }
  if (reserved)
     Safe = size_t(out - Out);
  return size_t(out - Out);
}

size_t cTargetSet::ToUtf8(const char *In, size_t N, char *Out, size_t Room)
{
  if (from == (iconv_t)-1)
     return 0;
  iconv(from, NULL, NULL, NULL, NULL);
  char *in = const_cast<char *>(In);
  char *out = Out;
  size_t outLeft = Room;
  iconv(from, &in, &N, &out, &outLeft);
  return size_t(out - Out);
}
