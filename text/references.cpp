// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Decoding one character reference.
#include "text/references.h"

#include <string.h>

#include "text/namedreferences.h"
#include "text/utf8.h"

namespace {

inline bool IsDigit(char C)
{
  return C >= '0' && C <= '9';
}

inline bool IsLetter(char C)
{
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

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

// &#N; or &#xH; at P (P[1] is '#').
size_t DecodeNumeric(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  const char *q = P + 2;
  bool hex = q < End && (*q == 'x' || *q == 'X');
  if (hex)
     q++;
  const char *digits = q;
  unsigned long value = 0;
  for (; q < End; q++) {
      int d = hex ? HexValue(*q) : IsDigit(*q) ? *q - '0' : -1;
      if (d < 0)
         break;
      value = value * (hex ? 16 : 10) + unsigned(d);
      if (value > 0x110000)
         value = 0x110000;  // past Unicode whatever follows
      }
  if (q == digits || q == End || *q != ';')
     return 0;
  Count = NumericCodePoint(value, Out[0]) ? 1 : 0;
  return size_t(q + 1 - P);
}

// &name; at P.
size_t DecodeNamed(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  const char *name = P + 1;
  const char *q = name;
  while (q < End && q - name <= 32 && (IsLetter(*q) || IsDigit(*q)))
        q++;
  if (q == End || *q != ';' || !IsLetter(*name))
     return 0;
  size_t n = size_t(q - name);
  int letter = *name <= 'Z' ? *name - 'A' : *name - 'a' + 26;
  unsigned lo = NamedReferenceFirst[letter], hi = NamedReferenceFirst[letter + 1];
  while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        const tNamedReference &r = NamedReferences[mid];
        int c = memcmp(NamedReferenceText + r.offset, name, r.nameLength < n ? r.nameLength : n);
        if (c == 0)
           c = int(r.nameLength) - int(n);
        if (c == 0) {
           const unsigned char *v = (const unsigned char *)NamedReferenceText + r.offset + r.nameLength;
           Count = 0;
           for (size_t i = 0; i < r.valueLength && Count < MaxReferenceCodePoints;) {
               size_t len = Utf8StrictLength(v + i, r.valueLength - i);
               Out[Count++] = Utf8Decode(v + i, len);
               i += len;
               }
           return n + 2;
           }
        if (c < 0)
           lo = mid + 1;
        else
           hi = mid;
        }
  return 0;
}

}  // namespace

size_t DecodeReference(const char *P, const char *End, unsigned (&Out)[MaxReferenceCodePoints], unsigned &Count)
{
  if (End - P < 3)
     return 0;
  return P[1] == '#' ? DecodeNumeric(P, End, Out, Count) : DecodeNamed(P, End, Out, Count);
}
