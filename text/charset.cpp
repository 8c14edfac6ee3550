// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Conversion into the system character set with stand-ins.
#include "text/charset.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "text/transliterations.h"
#include "text/utf8.h"

namespace {

// Raw texts are UTF-8 as the XML parser delivers them.
const char *const RawCharacterSet = "UTF-8";

const char Ellipsis[] = "\xE2\x80\xA6";

// Whether a code point of C's page of 256 has a stand-in. Most pages have
// none, the ideographs' and Hangul's among them: their characters need no
// search.
bool PageHasStandIns(unsigned C)
{
  static const std::vector<bool> pages = [] {
    std::vector<bool> p(0x110000 >> 8);
    for (unsigned i = 0; i < TransliterationCount; i++)
        p[TransliterationCodes[i] >> 8] = true;
    return p;
    }();
  return (C >> 8) < pages.size() && pages[C >> 8];
}

// The stand-in of C as UTF-8, or null.
const char *Transliteration(unsigned C, size_t &N)
{
  if (!PageHasStandIns(C))
     return NULL;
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

} // namespace

// --- cTargetSet -------------------------------------------------------------------

cTargetSet::cTargetSet(const char *Name)
: name(Name ? Name : "")
, to((iconv_t)-1)
, from((iconv_t)-1)
, keepsAscii(true)
, mark(Ellipsis)
, byTable(false)
{
  if (Utf8())
     return;
  to = iconv_open(Name, RawCharacterSet);
  from = iconv_open(RawCharacterSet, Name);
  if (to == (iconv_t)-1)
     return;
  BuildTable();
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

// The table, if every byte of the set is one character or none, and that
// character converts back to that byte alone.
void cTargetSet::BuildTable(void)
{
  if (from == (iconv_t)-1)
     return;
  std::fill(low, low + 0x100, short(-1));
  high.clear();
  for (int b = 0; b < 0x100; b++) {
      char byte = char(b), utf8[8], back[8];
      char *in = &byte, *out = utf8;
      size_t inLeft = 1, outLeft = sizeof(utf8);
      iconv(from, NULL, NULL, NULL, NULL);
      if (iconv(from, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
         if (errno == EILSEQ)
            continue;  // a byte that is no character of the set
         return;       // one that starts a longer sequence
         }
      size_t n = size_t(out - utf8);
      if (!n || Utf8StrictLength((const unsigned char *)utf8, n) != n)
         return;  // not one character
      in = utf8, inLeft = n, out = back, outLeft = sizeof(back);
      iconv(to, NULL, NULL, NULL, NULL);
      if (iconv(to, &in, &inLeft, &out, &outLeft) == (size_t)-1 || out - back != 1 || back[0] != byte)
         return;
      unsigned c = Utf8Decode((const unsigned char *)utf8, n);
      if (c < 0x100)
         low[c] = short(b);
      else
         high.emplace_back(c, (unsigned char)b);
      }
  std::sort(high.begin(), high.end());
  byTable = true;
}

inline int cTargetSet::Byte(unsigned C) const
{
  if (C < 0x100)
     return low[C];
  if (high.empty() || C > high.back().first)
     return -1;  // beyond the set's last character, as CJK is for a Latin one
  auto h = std::lower_bound(high.begin(), high.end(), std::make_pair(C, (unsigned char)0));
  return h != high.end() && h->first == C ? h->second : -1;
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
  if (byTable) {
     size_t w = 0;
     for (size_t i = 0, len; i < N; i += len) {
         if (!(len = Utf8StrictLength((const unsigned char *)A + i, N - i)))
            return false;
         unsigned c = Utf8Decode((const unsigned char *)A + i, len);
         int b = Byte(c);
         size_t m = 1;
         if (b >= 0 && w < Room)
            Out[w] = char(b);
         else if (b >= 0 || !StandIn(c, Out + w, Room - w, Depth + 1, m))
            return false;
         w += m;
         }
     Written = w;
     return true;
     }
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
  if (!byTable)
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
        size_t n;
        int b = -1;
        if (byTable) {
           n = Utf8StrictLength((const unsigned char *)in, inLeft);
           if (n && (b = Byte(Utf8Decode((const unsigned char *)in, n))) >= 0 && outLeft) {
              *out++ = char(b);  // the most common: a character of the set, and room for it
              outLeft--;
              in += n;
              inLeft -= n;
              continue;
              }
           }
        else {
           if (iconv(to, &in, &inLeft, &out, &outLeft) != (size_t)-1)
              break;
           if (errno == E2BIG) {
              if (!release())
                 break;
              continue;
              }
           n = errno == EILSEQ ? Utf8StrictLength((const unsigned char *)in, inLeft) : 0;
           }
        if (!n)
           break;  // invalid or cut-off input ends the text
        char unit[32];
        size_t m = 1;
        if (b >= 0)
           unit[0] = char(b);
        else if (!StandIn(Utf8Decode((const unsigned char *)in, n), unit, sizeof(unit), 0, m))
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
