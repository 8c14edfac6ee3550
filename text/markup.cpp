// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The markup cleaner: one tokenizer (text, tag, reference) feeding one
// layout of the white space and line breaks between pieces of text.
#include "text/markup.h"

#include <stdint.h>
#include <string.h>
#include <strings.h>

#include "text/blocks.h"
#include "text/byteclass.h"
#include "text/namedreferences.h"
#include "text/references.h"
#include "text/tagactions.h"
#include "text/utf8.h"

namespace {

// Bytes that are text as they stand: printable ASCII but '<' and '&'.
constexpr tByteClass IsPlain = ByteClass([](int c) { return c > 0x20 && c < 0x7F && c != '<' && c != '&'; });

// Whether a two-byte sequence for U+00C0..U+07FF stands at P (two bytes
// there): letters all, never white space, zero-width or control.
inline bool IsPlainLetter(const char *P)
{
  unsigned char lead = (unsigned char)P[0];
  return lead >= 0xC3 && lead <= 0xDF && ((unsigned char)P[1] & 0xC0) == 0x80;
}

// Bytes that end a tag name: white space, '/' and '>'.
constexpr tByteClass EndsName = ByteClass([](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>'; });

// The zero-width characters and the variation selectors.
inline bool IsZeroWidth(unsigned C)
{
  return (C >= 0x200B && C <= 0x200D) || C == 0x2060 || C == 0xFEFF || (C >= 0xFE00 && C <= 0xFE0F);
}

// --- cMarkupCleaner -------------------------------------------------------------

class cMarkupCleaner {
private:
  const char *r;         // the next byte to read
  const char *end;
  char *out;
  char *w;               // the next byte to write; never past r
  char *limit;           // the end of the room
  bool oneLine;
  bool started;          // text has been written
  bool space;            // white space since the last piece of text
  bool block;            // a block boundary since then
  int breaks;            // br tags and pre line breaks since then
  int pre;               // pre elements open
  bool more;
  /// Writes the line breaks or the space the next piece of text (N bytes)
  /// needs before it, if both fit; false (and the end) if they don't.
  bool Separate(size_t N);
  /// Separates what comes next (N bytes) and tells whether it fits.
  bool Room(size_t N);
  /// Writes the N bytes at From, within the text and read already.
  void Move(const char *From, size_t N);
  /// The N bytes at T (within the text) as a piece of text.
  void Text(const char *T, size_t N);
  void PlainRun(void);
  void CodePoint(unsigned C, const char *Utf8, size_t N);
  void NewLine(void) { if (pre) breaks++; else space = true; }
  const char *SkipTag(const char *P) const;
  const char *SkipDropped(const char *P, const char *Name, size_t N) const;
  void Tag(void);
  void Reference(void);
  /// The byte at r that is none of a plain run, a tag and a space.
  void Other(void);
public:
  cMarkupCleaner(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine);
  size_t Run(bool &More);
  };

cMarkupCleaner::cMarkupCleaner(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine)
: r(In)
, end(In + Length)
, out(Out)
, w(Out)
, limit(Out + Limit)
, oneLine(OneLine)
, started(false)
, space(false)
, block(false)
, breaks(0)
, pre(0)
, more(false)
{
}

bool cMarkupCleaner::Separate(size_t N)
{
  int n = 0;
  if (started) {
     n = breaks > 0 ? breaks : block ? 1 : 0;
     if (n > 2)
        n = 2;
     if (n && oneLine)
        n = -1;  // one space
     else if (!n && space)
        n = -1;
     }
  size_t s = n < 0 ? 1 : size_t(n);
  if (size_t(limit - w) < s + N) {
     more = true;
     r = end;
     return false;
     }
  if (n < 0)
     *w++ = ' ';
  else {
     for (int i = 0; i < n; i++)
         *w++ = '\n';
     }
  started = true;
  space = block = false;
  breaks = 0;
  return true;
}

// Writes the N bytes at From (read already, never ahead of w). A short
// piece goes as one sixteen-byte copy where that reads within the text,
// writes within the room and, in place, only over bytes read already;
// else byte by byte, which is safe forwards, or with memmove.
void cMarkupCleaner::Move(const char *From, size_t N)
{
  if (N <= 16 && end - From >= 16 && limit - w >= 16 && uintptr_t(From) - uintptr_t(w) >= 16)
     memcpy(w, From, 16);
  else if (N < 32) {
     for (size_t i = 0; i < N; i++)
         w[i] = From[i];
     }
  else if (w != From)
     memmove(w, From, N);
  w += N;
}

inline bool cMarkupCleaner::Room(size_t N)
{
  return (started && !space && !block && !breaks && size_t(limit - w) >= N) || Separate(N);  // nothing between, or what is
}

void cMarkupCleaner::Text(const char *T, size_t N)
{
  if (Room(N))
     Move(T, N);
}

// The run of plain bytes at r, with the single spaces between them.
void cMarkupCleaner::PlainRun(void)
{
  const char *p = r + 1;
  for (;;) {
      while (end - p >= 16) {
            unsigned stops = blocks::TextStops16((const unsigned char *)p, true, true);
            if (stops) {
               p += __builtin_ctz(stops);
               break;
               }
            p += 16;
            }
      if (p < end && IsPlain(*p))
         p++;  // fewer than sixteen bytes left
      else if (p + 1 < end && *p == ' ' && IsPlain(p[1]))
         p += 2;  // a space at a block's end
      else if (p + 2 < end && *p == ' ' && IsPlainLetter(p + 1))
         p += 3;
      else if (p + 1 < end && IsPlainLetter(p))
         p += 2;
      else
         break;
      }
  size_t n = size_t(p - r);
  const char *from = r;
  r = p;
  if (!Room(0))
     return;
  if (size_t(limit - w) < n) {
     n = size_t(limit - w);  // ASCII: any byte is a boundary
     more = true;
     r = end;
     }
  Move(from, n);
}

void cMarkupCleaner::CodePoint(unsigned C, const char *Utf8, size_t N)
{
  bool shown = (C > 0x20 && C < 0x7F) || (C > 0xA0 && !IsZeroWidth(C));
  if (shown && Utf8)  // the most common first: a character that shows
     Text(Utf8, N);
  else if (shown) {
     char buffer[4];
     size_t n = Utf8Encode(C, buffer);
     if (Room(n)) {
        for (size_t i = 0; i < n; i++)
            *w++ = buffer[i];
        }
     }
  else if (C == ' ' || C == '\t' || C == '\f' || C == '\r' || C == 0xA0)
     space = true;
  else if (C == '\n')
     NewLine();
  // the rest (controls, U+0080..U+009F, zero-width) shows nothing
}

// The end of the tag whose name ends at P: past its '>', or null if it has
// none.
const char *cMarkupCleaner::SkipTag(const char *P) const
{
  for (; P < end; P++) {
      if (*P == '>')
         return P + 1;
      if (*P == '=' && P + 1 < end && (P[1] == '"' || P[1] == '\'')) {
         P = (const char *)memchr(P + 2, P[1], size_t(end - P - 2));
         if (!P)
            return NULL;
         }
      }
  return NULL;
}

// Past the end tag of the element named Name whose contents start at P, or
// the end of the text.
const char *cMarkupCleaner::SkipDropped(const char *P, const char *Name, size_t N) const
{
  while ((P = (const char *)memchr(P, '<', size_t(end - P))) != NULL) {
        const char *q = P + 2 + N;
        if (q <= end && P[1] == '/' && strncasecmp(P + 2, Name, N) == 0 && (q == end || EndsName(*q))) {
           const char *after = SkipTag(q);
           return after ? after : end;
           }
        P++;
        }
  return end;
}

void cMarkupCleaner::Tag(void)
{
  const char *p = r + 1;
  if (p < end && *p == '!' && end - r >= 4 && r[2] == '-' && r[3] == '-') {
     const char *close = (const char *)memmem(r + 2, size_t(end - r - 2), "-->", 3);
     r = close ? close + 3 : end;
     return;
     }
  bool endTag = p < end && *p == '/';
  if (endTag)
     p++;
  if (p == end || !(IsAsciiLetter(*p) || (!endTag && (*p == '!' || *p == '?')))) {
     Text(r++, 1);  // a '<' that opens no tag
     return;
     }
  const char *name = p;
  uint64_t key = 0;
  while (p < end && !EndsName(*p))
        key = TagKeyStep(key, *p++);
  const char *after = SkipTag(p);
  if (!after) {
     r = end;  // a tag still open at the end drops the rest
     return;
     }
  r = after;
  eTagAction action = TagAction(name, size_t(p - name), key);
  static_assert(taVanish < taPre && taBlock < taPre && taBreak < taPre && taSpace < taPre && taPre < taDrop, "the actions that only mark come first");
  if (action < taPre) {
     // without a branch on the action, which the text's tags make hard to foresee
     block |= action == taBlock;
     breaks += action == taBreak;
     space |= action == taSpace;
     }
  else if (action == taPre) {
     block = true;
     if (!endTag)
        pre++;
     else if (pre)
        pre--;
     }
  else if (!endTag)  // taDrop
     r = SkipDropped(after, name, size_t(p - name));
}

void cMarkupCleaner::Reference(void)
{
  unsigned codes[MaxReferenceCodePoints];
  unsigned count = 0;
  size_t n = DecodeReference(r, end, codes, count);
  if (!n) {
     Text(r++, 1);  // a '&' that opens no reference
     return;
     }
  r += n;
  for (unsigned i = 0; i < count; i++)
      CodePoint(codes[i], NULL, 0);
}

// Kept out of Run's loop, so that the compiler makes no jump table of all
// the bytes' tests: its indirect jump, taken for every piece, is hard to
// foresee, where the two tests for a plain run and a tag are easy.
__attribute__((noinline)) void cMarkupCleaner::Other(void)
{
  char c = *r;
  if (c == '\t' || c == '\f') {
     space = true;
     r++;
     }
  else if (c == '\n' || c == '\r') {
     NewLine();
     r++;
     if (c == '\r' && r < end && *r == '\n')
        r++;
     }
  else if (c == '&')
     Reference();
  else if ((unsigned char)c < 0x80)
     r++;  // a control character
  else {
     size_t n = Utf8StrictLength((const unsigned char *)r, size_t(end - r));
     if (!n) {
        r = end;  // invalid UTF-8 ends the text
        return;
        }
     const char *from = r;
     r += n;
     unsigned c = Utf8Decode((const unsigned char *)from, n);
     if (c >= 0x80 && c < 0xA0)  // as windows-1252 has it; its undefined five show nothing
        CodePoint(Windows1252High[c - 0x80], NULL, 0);
     else
        CodePoint(c, from, n);
     }
}

size_t cMarkupCleaner::Run(bool &More)
{
  // Tests in the order of how often the bytes come: a plain run, a tag, a
  // space, the rest.
  while (r < end) {
        char c = *r;
        if (IsPlain(c))
           PlainRun();
        else if (c == '<')
           Tag();
        else if (c == ' ') {
           space = true;
           r++;
           }
        else
           Other();
        }
  *w = 0;
  More = more;
  return size_t(w - out);
}

}  // namespace

size_t CleanMarkup(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine, bool &More)
{
  cMarkupCleaner cleaner(In, Length, Out, Limit, OneLine);
  return cleaner.Run(More);
}
