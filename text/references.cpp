// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Decoding one character reference.
#include "text/references.h"

#include <string.h>

#include "text/byteclass.h"
#include "text/namedreferences.h"
#include "text/utf8.h"

namespace {

inline bool IsDigit(char C)
{
  return C >= '0' && C <= '9';
}

// Bytes a reference's name is made of: ASCII letters and digits.
constexpr tByteClass IsNameByte = ByteClass([](int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });

inline int HexValue(char C)
{
  if (IsDigit(C))
     return C - '0';
  if (C >= 'a' && C <= 'f')
     return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
     return C - 'A' + 10;
  return -1;
}

// What the code point of a numeric reference shows: U+FFFD for 0, a
// surrogate or a value past Unicode, windows-1252 for 128..159, nothing
// (false) for a control character other than the white space ones.
bool NumericCodePoint(unsigned long Value, unsigned &Out)
{
  if (Value == 0 || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF))
     Out = 0xFFFD;
  else if (Value >= 0x80 && Value < 0xA0)
     Out = Windows1252High[Value - 0x80];
  else
     Out = unsigned(Value);
  if (Out < 0x20)
     return Out == '\t' || Out == '\n' || Out == '\f' || Out == '\r';
  return Out != 0x7F && !(Out >= 0x80 && Out < 0xA0);
}

} // namespace

size_t DecodeNumericReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  const char *q = P + 2;
  unsigned long value = 0;
  const char *digits;
  if (q < End && (*q == 'x' || *q == 'X')) {
     digits = ++q;
     for (int d; q < End && (d = HexValue(*q)) >= 0; q++)
         value = value < 0x110000 ? value * 16 + unsigned(d) : value;  // past Unicode whatever follows
     }
  else {
     digits = q;
     for (; q < End && IsDigit(*q); q++)
         value = value < 0x110000 ? value * 10 + unsigned(*q - '0') : value;
     }
  if (q == digits || q == End || *q != ';')
     return 0;
  Count = NumericCodePoint(value, Out[0]) ? 1 : 0;
  return size_t(q + 1 - P);
}

namespace {

// The named references by a hash of their names, open addressing: a slot
// holds a row's index plus one, 0 when empty. Made once from the table.
class cNameIndex {
private:
  enum { Bits = 12, Slots = 1 << Bits };
  unsigned short slot[Slots];
public:
  enum : unsigned { HashStart = 2166136261u };
  static unsigned HashStep(unsigned H, char C) { return (H ^ (unsigned char)C) * 16777619u; }
  static unsigned Hash(const char *Name, size_t N)
  {
    unsigned h = HashStart;
    for (size_t i = 0; i < N; i++)
        h = HashStep(h, Name[i]);
    return h;
  }
  cNameIndex(void)
  {
    memset(slot, 0, sizeof(slot));
    for (unsigned r = 0; r < NamedReferenceCount; r++) {
        const tNamedReference &n = NamedReferences[r];
        unsigned s = Hash(NamedReferenceText + n.offset, n.nameLength) >> (32 - Bits);
        while (slot[s])
              s = (s + 1) % Slots;
        slot[s] = (unsigned short)(r + 1);
        }
  }
  /// The row named by the N bytes at Name (their Hash H), or null.
  const tNamedReference *Find(const char *Name, size_t N, unsigned H) const
  {
    for (unsigned s = H >> (32 - Bits); slot[s]; s = (s + 1) % Slots) {
        const tNamedReference &r = NamedReferences[slot[s] - 1];
        if (r.nameLength == N) {
           const char *k = NamedReferenceText + r.offset;
           size_t i = 0;
           while (i < N && k[i] == Name[i])
                 i++;
           if (i == N)
              return &r;
           }
        }
    return NULL;
  }
  };

// Made at load time, so a lookup pays no check that it was made.
const cNameIndex NameIndex;

} // namespace

size_t DecodeNamedReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  const char *name = P + 1;
  if (!IsAsciiLetter(*name))
     return 0;
  const char *q = name;
  unsigned hash = cNameIndex::HashStart;
  while (q < End && q - name <= ptrdiff_t(LongestReferenceName) && IsNameByte(*q))
        hash = cNameIndex::HashStep(hash, *q++);
  if (q == End || *q != ';')
     return 0;
  size_t n = size_t(q - name);
  const tNamedReference *r = NameIndex.Find(name, n, hash);
  if (!r)
     return 0;
  const unsigned char *v = (const unsigned char *)NamedReferenceText + r->offset + r->nameLength;
  Count = 0;
  for (size_t i = 0; i < r->valueLength && Count < MaxReferenceCodePoints;) {
      size_t len = Utf8StrictLength(v + i, r->valueLength - i);
      Out[Count++] = Utf8Decode(v + i, len);
      i += len;
      }
  return n + 2;
}

