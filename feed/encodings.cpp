// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Character sets for Expat from iconv: each set is probed once, byte by byte
// and sequence by sequence, into a 256-entry map and the tables its
// converter callback reads.

#include "feed/encodings.h"

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const size_t MaxNameLength = 64;
const int MaxSequenceLength = 4;  // Expat's limit (map entries -2 to -4)

// A declared name read as another set that covers it.
const struct { const char *declared; const char *readAs; } Supersets[] = {
  { "gb2312", "GBK" },
  };

// One set as Expat reads it. map follows XML_Encoding: a code point for a
// single byte, -1 for an undefined byte, -n for the first byte of an n-byte
// sequence. A zero entry in a table is an undefined sequence (no set maps a
// sequence of two or more bytes to U+0000).
struct tByteSet {
  int map[256];
  short page[256];                                  // two-byte leads: index into pages, else -1
  std::vector<std::array<uint16_t, 256>> pages;     // code point by second byte
  std::vector<std::pair<uint32_t, uint16_t>> longer;  // three and four bytes, sorted by the bytes
  };

enum eProbe { prOne, prIncomplete, prInvalid, prOutOfRange };

// Converts exactly these bytes from a fresh state. prOne when they are one
// character within U+FFFF (in *Code); prIncomplete when they begin a longer
// sequence; prOutOfRange for one character beyond U+FFFF; prInvalid for
// anything else (undefined, no character, or more than one).
eProbe Probe(iconv_t Cd, const unsigned char *Bytes, size_t n, uint16_t *Code)
{
  iconv(Cd, NULL, NULL, NULL, NULL);
  char *in = (char *)Bytes;
  size_t inLeft = n;
  uint32_t out[4];
  char *o = (char *)out;
  size_t outLeft = sizeof(out);
  if (iconv(Cd, &in, &inLeft, &o, &outLeft) == (size_t)-1)
     return errno == EINVAL ? prIncomplete : prInvalid;
  // a set may hold a character back until the end of its input
  if (iconv(Cd, NULL, NULL, &o, &outLeft) == (size_t)-1)
     return prInvalid;
  if (outLeft != sizeof(out) - sizeof(out[0]))
     return prInvalid;
  if (out[0] > 0xFFFF)
     return prOutOfRange;
  *Code = (uint16_t)out[0];
  return prOne;
}

// Probes every sequence that begins with Prefix (Length bytes, a longer
// sequence still) and files the characters. *SequenceLength is the length
// the first byte gives; false when two lengths occur under one first byte,
// a sequence would exceed Expat's limit, or a character lies beyond U+FFFF.
bool ProbeSequences(iconv_t Cd, unsigned char *Prefix, int Length, int *SequenceLength, tByteSet *Set)
{
  for (int b = 0; b < 256; b++) {
      Prefix[Length] = (unsigned char)b;
      uint16_t code;
      switch (Probe(Cd, Prefix, Length + 1, &code)) {
        case prOne:
             if (*SequenceLength && *SequenceLength != Length + 1)
                return false;
             *SequenceLength = Length + 1;
             if (Length + 1 == 2) {
                short &page = Set->page[Prefix[0]];
                if (page < 0) {
                   page = (short)Set->pages.size();
                   Set->pages.emplace_back();
                   Set->pages.back().fill(0);
                   }
                Set->pages[page][b] = code;
                }
             else {
                uint32_t key = 0;
                for (int i = 0; i <= Length; i++)
                    key = key << 8 | Prefix[i];
                Set->longer.emplace_back(key, code);
                }
             break;
        case prIncomplete:
             if (Length + 1 >= MaxSequenceLength || !ProbeSequences(Cd, Prefix, Length + 1, SequenceLength, Set))
                return false;
             break;
        case prOutOfRange:
             return false;
        case prInvalid:
             break;
        }
      }
  return true;
}

// Builds the set's tables; null when Expat can't read it this way.
std::unique_ptr<tByteSet> BuildByteSet(iconv_t Cd)
{
  std::unique_ptr<tByteSet> set(new tByteSet);
  for (int b = 0; b < 256; b++)
      set->page[b] = -1;
  for (int b = 0; b < 256; b++) {
      unsigned char bytes[MaxSequenceLength] = { (unsigned char)b };
      uint16_t code;
      eProbe p = Probe(Cd, bytes, 1, &code);
      if (b < 0x80 && p != prOne)
         return NULL;  // ASCII bytes must stay characters of their own
      switch (p) {
        case prOne:
             set->map[b] = code;
             break;
        case prIncomplete: {
             int length = 0;
             if (!ProbeSequences(Cd, bytes, 1, &length, set.get()))
                return NULL;
             set->map[b] = length ? -length : -1;  // a first byte no sequence completes is undefined
             }
             break;
        case prOutOfRange:
             return NULL;
        case prInvalid:
             set->map[b] = -1;
             break;
        }
      }
  std::sort(set->longer.begin(), set->longer.end());
  return set;
}

// Expat's converter: called with a whole sequence of the length map gives.
int XMLCALL ConvertSequence(void *Data, const char *Bytes)
{
  const tByteSet *set = (const tByteSet *)Data;
  const unsigned char *s = (const unsigned char *)Bytes;
  int length = -set->map[s[0]];
  uint16_t code = 0;
  if (length == 2)
     code = set->pages[set->page[s[0]]][s[1]];
  else {
     uint32_t key = 0;
     for (int i = 0; i < length; i++)
         key = key << 8 | s[i];
     auto it = std::lower_bound(set->longer.begin(), set->longer.end(), std::make_pair(key, uint16_t(0)));
     if (it != set->longer.end() && it->first == key)
        code = it->second;
     }
  return code ? code : -1;
}

// The sets probed so far, by lower-case name; null for a set iconv knows
// but Expat can't read. Names iconv doesn't know are not kept.
std::map<std::string, std::unique_ptr<tByteSet>> byteSets;

const tByteSet *FindByteSet(const char *Name)
{
  size_t n = strlen(Name);
  if (n == 0 || n > MaxNameLength)
     return NULL;
  std::string key(Name);
  for (char &c : key) {
      if (c >= 'A' && c <= 'Z')
         c += 'a' - 'A';
      }
  auto known = byteSets.find(key);
  if (known != byteSets.end())
     return known->second.get();
  const char *readAs = Name;
  for (const auto &s : Supersets) {
      if (key == s.declared)
         readAs = s.readAs;
      }
  iconv_t cd = iconv_open("UCS-4LE", readAs);
  if (cd == (iconv_t)-1)
     return NULL;
  std::unique_ptr<tByteSet> set = BuildByteSet(cd);
  iconv_close(cd);
  return (byteSets[key] = std::move(set)).get();
}

} // namespace

int XMLCALL UnknownEncodingHandler(void *EncodingHandlerData, const XML_Char *Name, XML_Encoding *Info)
{
  (void)EncodingHandlerData;
  const tByteSet *set = FindByteSet(Name);
  if (!set)
     return XML_STATUS_ERROR;
  memcpy(Info->map, set->map, sizeof(Info->map));
  bool multiByte = !set->pages.empty() || !set->longer.empty();
  Info->data = multiByte ? (void *)set : NULL;
  Info->convert = multiByte ? ConvertSequence : NULL;
  Info->release = NULL;
  return XML_STATUS_OK;
}

bool IsLatinSet(const char *Name)
{
  // Expat's own names, which it never hands to the handler
  if (strcasecmp(Name, "ISO-8859-1") == 0 || strcasecmp(Name, "US-ASCII") == 0)
     return true;
  if (strcasecmp(Name, "UTF-8") == 0 || strncasecmp(Name, "UTF-16", 6) == 0)
     return false;
  const tByteSet *set = FindByteSet(Name);
  if (!set || !set->pages.empty() || !set->longer.empty())
     return false;
  for (const char *latin : { "ISO-8859-1", "ISO-8859-15", "WINDOWS-1252", "US-ASCII" }) {
      const tByteSet *l = FindByteSet(latin);
      if (l && memcmp(l->map, set->map, sizeof(set->map)) == 0)
         return true;
      }
  return false;
}
