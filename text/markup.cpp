// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The markup cleaner: one tokenizer (text, tag, reference) feeding one
// layout of what stands between pieces of text: spaces, line breaks and
// list markers.
#include "text/markup.h"

#include <stdint.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "text/blocks.h"
#include "text/blocks_scalar.h"
#include "text/byteclass.h"
#include "text/namedreferences.h"
#include "text/plainrun.h"
#include "text/references.h"
#include "text/tagactions.h"
#include "text/utf8.h"

namespace {

using plainrun::PlainInMarkup;

// Bytes that end a tag name: white space, '/' and '>'.
constexpr tByteClass EndsName = ByteClass([](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>'; });
constexpr tByteClass HtmlSpace = ByteClass([](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; });

// The zero-width characters and the variation selectors.
inline bool IsZeroWidth(unsigned C)
{
  return (C >= 0x200B && C <= 0x200D) || C == 0x2060 || C == 0xFEFF || (C >= 0xFE00 && C <= 0xFE0F);
}

// Whether the Length bytes at In hold a tag: a '<' followed by an ASCII
// letter, by '/' and a letter, by '!' or by '?'.
bool HasTag(const char *In, size_t Length)
{
  const char *end = In + Length;
  for (const char *p = In; (p = (const char *)memchr(p, '<', size_t(end - p))) != NULL && p + 1 < end; p++) {
      char c = p[1];
      if (IsAsciiLetter(c) || c == '!' || c == '?' || (c == '/' && p + 2 < end && IsAsciiLetter(p[2])))
         return true;
      }
  return false;
}

// --- tAttributes -----------------------------------------------------------------

// The attributes of a start tag, one after the other: from after its name
// to its '>' (End). White space and '/' stand between them; a name runs to
// white space, '/', '=' or the end; a value follows '=' (white space around
// it allowed), quoted up to the same quote or unquoted up to white space.
struct tAttributes {
  const char *p;
  const char *end;
  const char *name, *value;
  size_t nameLength, valueLength;
  bool Next(void);
  };

bool tAttributes::Next(void)
{
  while (p < end && (HtmlSpace(*p) || *p == '/'))
        p++;
  if (p >= end)
     return false;
  name = p++;
  while (p < end && !HtmlSpace(*p) && *p != '/' && *p != '=')
        p++;
  nameLength = size_t(p - name);
  value = p;
  valueLength = 0;
  const char *q = p;
  while (q < end && HtmlSpace(*q))
        q++;
  if (q < end && *q == '=') {
     q++;
     while (q < end && HtmlSpace(*q))
           q++;
     if (q < end && (*q == '"' || *q == '\'')) {
        const char *close = (const char *)memchr(q + 1, *q, size_t(end - q - 1));
        value = q + 1;
        valueLength = size_t((close ? close : end) - value);
        p = close ? close + 1 : end;
        }
     else {
        value = q;
        while (q < end && !HtmlSpace(*q))
              q++;
        valueLength = size_t(q - value);
        p = q;
        }
     }
  return true;
}

// Whether the style declarations in the N bytes at S hold display:none
// (white space around the colon, any letter case).
bool DisplayNone(const char *S, size_t N)
{
  const char *end = S + N;
  for (const char *p = S; p + 7 <= end; p++) {
      if (!SameWord(p, 7, "display") || (p > S && !HtmlSpace(p[-1]) && p[-1] != ';'))
         continue;
      const char *q = p + 7;
      while (q < end && HtmlSpace(*q))
            q++;
      if (q == end || *q != ':')
         continue;
      q++;
      while (q < end && HtmlSpace(*q))
            q++;
      if (end - q >= 4 && SameWord(q, 4, "none") && (q + 4 == end || HtmlSpace(q[4]) || q[4] == ';' || q[4] == '!'))
         return true;
      }
  return false;
}

// Whether the attributes from P to End (the tag's '>') hide the element.
bool Hides(const char *P, const char *End)
{
  tAttributes a = { P, End, NULL, NULL, 0, 0 };
  while (a.Next()) {
        if (SameWord(a.name, a.nameLength, "hidden") ||
            (SameWord(a.name, a.nameLength, "style") && DisplayNone(a.value, a.valueLength)))
           return true;
        }
  return false;
}

// The number an ordered list with the attributes from P to End (the tag's
// '>') starts with: its start attribute, a whole number of up to nine
// digits (white space around it allowed), else 1.
long ListStart(const char *P, const char *End)
{
  tAttributes a = { P, End, NULL, NULL, 0, 0 };
  while (a.Next()) {
        if (!SameWord(a.name, a.nameLength, "start"))
           continue;
        const char *v = a.value, *e = a.value + a.valueLength;
        while (v < e && HtmlSpace(*v))
              v++;
        while (e > v && HtmlSpace(e[-1]))
              e--;
        if (v == e || e - v > 9)
           return 1;
        long n = 0;
        for (; v < e; v++) {
            if (*v < '0' || *v > '9')
               return 1;
            n = n * 10 + (*v - '0');
            }
        return n;
        }
  return 1;
}

// --- The ends of hidden elements ------------------------------------------------

// A look for the end tag of a hidden element passes the tags of its name
// one by one, keeping the depth (1 at the start, +1 at a start tag that
// isn't <x/>, -1 at an end tag), and stops where it falls to 0; a tag
// without its '>' stops it too. Each such look would read the rest of the
// text, so once one has found nothing, every '<' from there to the end is
// indexed with the name after it (and "/" for an end tag), once, and the
// tags are grouped by name. The tags of a name are then walked once, from
// the first, keeping the depth after each: an element whose start tag the
// walk passed has its end tag exactly where the depth after a later tag
// first falls below the depth after its own, which the lowest depth from
// each tag on tells at once.

struct tTagAt {
  const char *at;    // the '<'
  const char *name;  // the name after "<" or "</"
  size_t n;
  };

// The walk over one name's tags.
struct tNameWalk {
  bool walked;
  std::vector<const char *> at;     // the tags passed, in the text's order
  std::vector<const char *> past;   // each one's end
  std::vector<int> depth;           // the depth after it
  std::vector<int> lowest;          // the lowest depth after it or any later one
  };

// Tags are ordered by name (length, then case-blind), then place.
bool NameBefore(const char *A, size_t An, const char *B, size_t Bn)
{
  if (An != Bn)
     return An < Bn;
  return strncasecmp(A, B, An) < 0;
}

// The index of the text being cleaned; the cleaner runs on one thread,
// and keeps the storage between texts so that a text pays no allocation
// for it.
struct tTagIndex {
  const char *from;                 // null: none built for this text
  std::vector<tTagAt> tags;         // by name, then place
  std::vector<size_t> groupStart;   // where each name's tags start in tags, and one more
  std::vector<tNameWalk> walks;     // per name
  } tagIndex = { NULL, {}, {}, {} };

// --- cMarkupCleaner -------------------------------------------------------------

// What stands between the text written and the next piece: one word of
// bits, so that "nothing" is one test on the common path.
enum {
  gapStart     = 1 << 0,  // no text written yet
  gapSpace     = 1 << 1,  // white space
  gapLine      = 1 << 2,  // a line boundary
  gapParagraph = 1 << 3,  // a paragraph boundary
  gapNewline   = 1 << 4,  // in a text without tags: a line break in the white space
  gapMarker    = 1 << 5,  // a list item's marker is due
  gapBreakUnit = 1 << 6,  // and above: the count of br tags and pre line breaks
  };

enum { MaxListDepth = 32 };  // lists nested deeper mark their items "• "

class cMarkupCleaner {
private:
  const char *r;         // the next byte to read
  const char *end;
  char *out;
  char *w;               // the next byte to write
  char *limit;           // the end of the room
  bool oneLine;
  bool plain;            // the text has no tag: a line break in white space counts
  uint64_t gap;          // gap bits
  size_t indent;         // inside pre: the spaces due before the next piece
  int pre;               // pre elements open
  bool keepSpaces;       // inside pre, not one line
  int lists;             // lists open
  long next[MaxListDepth];  // per open list: its next item's number, -1 for ul
  long number;           // the due marker's number, -1 for "• "
  size_t lead;           // bytes of the marker the text starts with
  bool more;
  // The column at counted, the characters of its line written before it:
  // a tab's column is counted on from there, never from the line's start.
  mutable const char *counted;
  mutable size_t column;

  /// Writes what the gap asks for before the next piece of text (N
  /// bytes), if both fit; false (and the end) if they don't.
  bool Separate(size_t N);
  bool SeparateItem(size_t Lines, size_t Spaces, size_t N);
  void WriteSpaces(size_t N);
  /// Separates what comes next (N bytes) and tells whether it fits.
  bool Room(size_t N);
  /// Writes the N bytes at From, within the text and read already.
  void Move(const char *From, size_t N);
  /// The N bytes at T (within the text) as a piece of text.
  void Text(const char *T, size_t N);
  void PlainRun(void);
  void CodePoint(unsigned C, const char *Utf8, size_t N);
  void Space(unsigned C);
  void NewLine(void);
  size_t Column(void) const;
  const char *SkipTag(const char *P) const;
  const char *SkipTag(const char *P, bool &MayHide) const;
  const char *SkipDropped(const char *P, const char *Name, size_t N) const;
  const char *SkipHidden(const char *Tag, const char *P, const char *Name, size_t N) const;
  const char *LookForEnd(const char *P, const char *Name, size_t N) const;
  void IndexTags(const char *From) const;
  void Walk(size_t Group) const;
  const char *EndByIndex(const char *Tag, const char *P, const char *Name, size_t N) const;
  void Structure(eTagAction Action, bool EndTag, const char *Name, const char *Attributes, const char *Close);
  void Tag(void);
  void Reference(void);
  /// The byte at r that is none of a plain run, a tag and a space.
  void Other(void);
public:
  cMarkupCleaner(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine);
  size_t Run(bool &More, size_t &Lead);
  };

cMarkupCleaner::cMarkupCleaner(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine)
: r(In)
, end(In + Length)
, out(Out)
, w(Out)
, limit(Out + Limit)
, oneLine(OneLine)
, plain(!OneLine && !HasTag(In, Length))
, gap(gapStart)
, indent(0)
, pre(0)
, keepSpaces(false)
, lists(0)
, number(-1)
, lead(0)
, more(false)
, counted(Out)
, column(0)
{
  tagIndex.from = NULL;  // what it knows is of another text
}

inline bool cMarkupCleaner::Separate(size_t N)
{
  uint64_t g = gap;
  size_t lines = 0, spaces = indent;
  if (!(g & gapStart)) {
     lines = (g & gapParagraph) || g >= 2 * gapBreakUnit ? 2 : g >= gapBreakUnit || (g & gapLine) ? 1 : 0;
     if (lines && oneLine)
        lines = 0, spaces = 1;
     else if (!lines && !spaces && (g & gapSpace))
        spaces = 1;
     }
  if ((g & gapMarker) && !oneLine)
     return SeparateItem(lines, spaces, N);
  if (size_t(limit - w) < lines + spaces + N) {
     more = true;
     r = end;
     return false;
     }
  for (size_t i = 0; i < lines; i++)
      *w++ = '\n';
  if (spaces == 1)
     *w++ = ' ';
  else if (spaces)
     WriteSpaces(spaces);
  gap = 0;
  indent = 0;
  return true;
}

// Writes N spaces, which fit: inside pre, out of the common path.
__attribute__((noinline)) void cMarkupCleaner::WriteSpaces(size_t N)
{
  memset(w, ' ', N);
  w += N;
}

// Separate for the first text of a list item: Lines and Spaces, then its
// marker, "• " or the number with ". ".
__attribute__((noinline)) bool cMarkupCleaner::SeparateItem(size_t Lines, size_t Spaces, size_t N)
{
  char digits[20];  // the number's, the last first
  size_t d = 0;
  if (number >= 0) {
     unsigned long k = (unsigned long)number;
     do {
        digits[d++] = char('0' + k % 10);
        k /= 10;
        } while (k);
     }
  size_t m = d ? d + 2 : 4;
  if (size_t(limit - w) < Lines + Spaces + m + N) {
     more = true;
     r = end;
     return false;
     }
  for (size_t i = 0; i < Lines; i++)
      *w++ = '\n';
  if (Spaces)
     WriteSpaces(Spaces);
  if (w == out)
     lead = m;
  if (d) {
     while (d)
           *w++ = digits[--d];
     *w++ = '.';
     *w++ = ' ';
     }
  else {
     memcpy(w, "\xE2\x80\xA2 ", 4);  // "• "
     w += 4;
     }
  gap = 0;
  indent = 0;
  return true;
}

// Writes the N bytes at From (read already). A piece of up to 64 bytes,
// the most common, goes as four sixteen-byte copies where that reads
// within the text and writes within the room: the same work for every
// length, so no branch on it; else memcpy. Out never overlaps the text.
void cMarkupCleaner::Move(const char *From, size_t N)
{
  if (N <= 64 && end - From >= 64 && limit - w >= 64) {
     for (int i = 0; i < 64; i += 16)
         memcpy(w + i, From + i, 16);
     }
  else
     memcpy(w, From, N);
  w += N;
}

inline bool cMarkupCleaner::Room(size_t N)
{
  return (!gap && size_t(limit - w) >= N) || Separate(N);  // nothing between, or what is
}

void cMarkupCleaner::Text(const char *T, size_t N)
{
  if (Room(N))
     Move(T, N);
}

// The run of plain bytes at r, with the single spaces between them.
void cMarkupCleaner::PlainRun(void)
{
  const char *p = (const char *)plainrun::PlainEnd((const unsigned char *)r + 1, (const unsigned char *)end, true, true);
  size_t n = size_t(p - r);
  const char *from = r;
  r = p;
  if (!Room(1))
     return;  // not even its first byte fits after what stands between
  if (size_t(limit - w) < n) {
     n = size_t(limit - w);  // ASCII: any byte is a boundary
     more = true;
     r = end;
     }
  Move(from, n);
}

// The characters on the line written so far and the spaces due: where a
// tab inside pre stands.
size_t cMarkupCleaner::Column(void) const
{
  if ((gap & (gapStart | gapLine | gapParagraph)) || gap >= gapBreakUnit)
     return indent;
  const char *from = counted;
  if (const char *n = (const char *)memrchr(from, '\n', size_t(w - from))) {
     from = n + 1;
     column = 0;
     }
  for (; from < w; from++)
      column += ((unsigned char)*from & 0xC0) != 0x80;
  counted = w;
  return indent + column;
}

// A space, tab, form feed, carriage return alone or no-break space:
// inside pre kept (a tab up to the next multiple of eight columns), else
// one space with the rest of its run.
void cMarkupCleaner::Space(unsigned C)
{
  if (keepSpaces)
     indent += C == '\t' ? 8 - Column() % 8 : 1;
  gap |= gapSpace;
}

void cMarkupCleaner::NewLine(void)
{
  if (pre) {
     gap += gapBreakUnit;
     indent = 0;  // spaces at a line's end go
     }
  else if (plain)
     gap |= gap & gapNewline ? gapParagraph | gapSpace : gapNewline | gapSpace;
  else
     gap |= gapSpace;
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
     Space(C);
  else if (C == '\n')
     NewLine();
  // the rest (controls, U+0080..U+009F, zero-width) shows nothing
}

// The end of the tag whose name ends at P: past its '>', or null if it has
// none. A quote right after '=' opens a value, which runs to the same quote.
// MayHide tells whether the bytes outside the values hold "dd" or "yl" in
// any case, as an attribute hidden or style does (Hides reads them exactly):
// the cheap look at every start tag, on the bytes the scan reads anyway.
inline const char *cMarkupCleaner::SkipTag(const char *P, bool &MayHide) const
{
  MayHide = false;
  if (P < end && *P == '>')
     return P + 1;  // the most common tag: no attributes
  // P[-1] is always a byte the scan read: the name's last (before white
  // space, '/' or '>'), a closing quote or a block's last.
  unsigned seen = 0;
  while (P < end) {
        // a block at a time, the last few bytes through the scalar twin
        unsigned n = end - P >= 16 ? 16 : unsigned(end - P);
        unsigned pairs;
        unsigned stops = n == 16 ? blocks::TagStops16((const unsigned char *)P, (unsigned char)P[-1], pairs)
                                 : scalarblocks::TagStops((const unsigned char *)P, n, (unsigned char)P[-1], pairs);
        if (!stops) {
           seen |= pairs;
           P += n;
           continue;
           }
        unsigned k = unsigned(__builtin_ctz(stops));
        seen |= pairs & ((1u << k) - 1);
        P += k;
        if (*P == '>') {
           MayHide = seen;
           return P + 1;
           }
        P = (const char *)blocks::FindByte((const unsigned char *)P + 1, (const unsigned char *)end, (unsigned char)*P);  // the value's closing quote
        if (!P)
           return NULL;
        P++;
        }
  return NULL;
}

const char *cMarkupCleaner::SkipTag(const char *P) const
{
  bool mayHide;
  return SkipTag(P, mayHide);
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

// Past the end tag that closes the hidden element named Name whose start
// tag is at Tag and whose contents start at P (elements of the same name
// inside it nest), or null where it has none.
const char *cMarkupCleaner::SkipHidden(const char *Tag, const char *P, const char *Name, size_t N) const
{
  if (tagIndex.from && Tag >= tagIndex.from)
     return EndByIndex(Tag, P, Name, N);
  const char *past = LookForEnd(P, Name, N);
  if (!past)
     IndexTags(P);  // the next look would read as far
  return past;
}

// The look itself, from P.
const char *cMarkupCleaner::LookForEnd(const char *P, const char *Name, size_t N) const
{
  int depth = 1;
  while ((P = (const char *)memchr(P, '<', size_t(end - P))) != NULL) {
        bool endTag = P + 1 < end && P[1] == '/';
        const char *n = P + 1 + endTag, *q = n + N;
        if (q <= end && strncasecmp(n, Name, N) == 0 && (q == end || EndsName(*q))) {
           const char *after = SkipTag(q);
           if (!after)
              return NULL;
           if (endTag && --depth == 0)
              return after;
           if (!endTag && after[-2] != '/')
              depth++;
           P = after;
           }
        else
           P++;
        }
  return NULL;
}

// Indexes every '<' from From to the end by the name after it.
void cMarkupCleaner::IndexTags(const char *From) const
{
  tTagIndex &x = tagIndex;
  x.from = From;
  x.tags.clear();
  for (const char *p = From; (p = (const char *)memchr(p, '<', size_t(end - p))) != NULL; p++) {
      const char *n = p + 1 + (p + 1 < end && p[1] == '/'), *e = n;
      while (e < end && !EndsName(*e))
            e++;
      x.tags.push_back(tTagAt{ p, n, size_t(e - n) });
      }
  std::stable_sort(x.tags.begin(), x.tags.end(), [](const tTagAt &a, const tTagAt &b) { return NameBefore(a.name, a.n, b.name, b.n); });
  x.groupStart.clear();
  for (size_t i = 0; i < x.tags.size(); i++) {
      if (i == 0 || NameBefore(x.tags[i - 1].name, x.tags[i - 1].n, x.tags[i].name, x.tags[i].n))
         x.groupStart.push_back(i);
      }
  x.groupStart.push_back(x.tags.size());
  size_t groups = x.groupStart.size() - 1;
  if (x.walks.size() < groups)
     x.walks.resize(groups);
  for (size_t g = 0; g < groups; g++)
      x.walks[g].walked = false;
}

// The walk over the tags of the name of Group, from its first.
void cMarkupCleaner::Walk(size_t Group) const
{
  tNameWalk &w = tagIndex.walks[Group];
  w.walked = true;
  w.at.clear();
  w.past.clear();
  w.depth.clear();
  int depth = 0;
  const char *skipTo = NULL;  // the end of the last tag passed
  for (size_t i = tagIndex.groupStart[Group]; i < tagIndex.groupStart[Group + 1]; i++) {
      const tTagAt &t = tagIndex.tags[i];
      if (t.at < skipTo)
         continue;  // within that tag, where a look doesn't see it
      const char *after = SkipTag(t.name + t.n);
      if (!after)
         break;  // a look that comes here finds nothing
      depth += t.name[-1] == '/' ? -1 : after[-2] != '/';
      w.at.push_back(t.at);
      w.past.push_back(after);
      w.depth.push_back(depth);
      skipTo = after;
      }
  w.lowest.resize(w.depth.size());
  for (size_t i = w.depth.size(); i-- > 0;)
      w.lowest[i] = i + 1 < w.depth.size() ? std::min(w.depth[i], w.lowest[i + 1]) : w.depth[i];
}

// SkipHidden for a start tag within the index.
const char *cMarkupCleaner::EndByIndex(const char *Tag, const char *P, const char *Name, size_t N) const
{
  const tTagIndex &x = tagIndex;
  // the name's group
  size_t lo = 0, hi = x.groupStart.size() - 1;
  while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        const tTagAt &t = x.tags[x.groupStart[mid]];
        if (NameBefore(t.name, t.n, Name, N))
           lo = mid + 1;
        else
           hi = mid;
        }
  const tNameWalk &w = x.walks[lo];
  if (!w.walked)
     Walk(lo);
  size_t i = size_t(std::lower_bound(w.at.begin(), w.at.end(), Tag) - w.at.begin());
  if (i == w.at.size() || w.at[i] != Tag)
     return LookForEnd(P, Name, N);  // one the walk passed over as inside another tag
  // A start tag (not <x/>) raised the depth by one: its end brings it back.
  int before = w.depth[i] - 1;
  if (i + 1 == w.at.size() || w.lowest[i + 1] > before)
     return NULL;
  size_t j = i + 1;
  while (w.depth[j] > before)
        j++;
  return w.past[j];
}

// What a tag that does more than mark does to the layout and the lists;
// Name is its name, Attributes to Close (its '>') what stands after it.
void cMarkupCleaner::Structure(eTagAction Action, bool EndTag, const char *Name, const char *Attributes, const char *Close)
{
  switch (Action) {
    case taPre:
         gap |= gapParagraph;
         indent = 0;
         if (EndTag) {
            if (pre)
               pre--;
            }
         else {
            pre++;
            if (r < end && *r == '\n')
               r++;  // the line break right after the start tag isn't text
            else if (r < end && *r == '\r')
               r += r + 1 < end && r[1] == '\n' ? 2 : 1;
            }
         keepSpaces = pre && !oneLine;
         break;
    case taList:
         gap = (gap | gapParagraph) & ~uint64_t(gapMarker);
         indent = 0;
         if (EndTag) {
            if (lists)
               lists--;
            }
         else {
            if (lists < MaxListDepth)
               next[lists] = TagLower(Name[0]) == 'o' ? ListStart(Attributes, Close) : -1;
            lists++;
            }
         break;
    case taItem:
         gap |= gapLine;
         indent = 0;
         if (EndTag)
            gap &= ~uint64_t(gapMarker);
         else {
            gap |= gapMarker;
            number = lists && lists <= MaxListDepth && next[lists - 1] >= 0 ? next[lists - 1]++ : -1;
            }
         break;
    default:
         break;
    }
}

void cMarkupCleaner::Tag(void)
{
  const char *p = r + 1;
  bool endTag = false;
  if (p == end || !IsAsciiLetter(*p)) {  // the rest is rare: a start tag's name first
     if (p < end && *p == '!' && end - r >= 4 && r[2] == '-' && r[3] == '-') {
        const char *close = (const char *)memmem(r + 2, size_t(end - r - 2), "-->", 3);
        r = close ? close + 3 : end;
        return;
        }
     endTag = p < end && *p == '/';
     if (endTag)
        p++;
     if (p == end || !(IsAsciiLetter(*p) || (!endTag && (*p == '!' || *p == '?')))) {
        Text(r++, 1);  // a '<' that opens no tag
        return;
        }
     }
  const char *name = p;
  uint64_t key = 0;
  while (p < end && !EndsName(*p))
        key = TagKeyStep(key, *p++);
  bool mayHide;
  const char *after = SkipTag(p, mayHide);
  if (!after) {
     r = end;  // a tag still open at the end drops the rest
     return;
     }
  r = after;
  size_t n = size_t(p - name);
  eTagAction action = TagAction(name, n, key);
  if (mayHide && !endTag && action != taDrop && Hides(p, after - 1)) {
     // A void element or one written <x/> has no contents to hide.
     bool empty = after[-2] == '/' || IsVoidElement(name, n);
     const char *past = empty ? NULL : SkipHidden(name - 1, after, name, n);
     if (past)
        r = past;
     return;  // with no end tag, only the start tag goes
     }
  static_assert(taVanish < taPre && taSpace < taPre && taLine < taPre && taParagraph < taPre && taBreak < taPre &&
                taPre < taDrop && taList < taDrop && taItem < taDrop, "the actions that only mark come first");
  if (action < taPre) {
     // without a branch on the action, which the text's tags make hard to foresee
     static constexpr uint64_t Sets[] = { 0, gapSpace, gapLine, gapParagraph, 0 };
     static constexpr uint64_t Adds[] = { 0, 0, 0, 0, gapBreakUnit };
     gap = (gap | Sets[action]) + Adds[action];
     if (indent && action >= taLine && action <= taBreak)
        indent = 0;  // spaces at a line's end go
     }
  else if (action < taDrop)
     Structure(action, endTag, name, p, after - 1);
  else if (!endTag)  // taDrop
     r = SkipDropped(after, name, n);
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
     Space((unsigned char)c);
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

size_t cMarkupCleaner::Run(bool &More, size_t &Lead)
{
  // Tests in the order of how often the bytes come: a plain run, a tag, a
  // space, the rest.
  while (r < end) {
        char c = *r;
        if (PlainInMarkup(c))
           PlainRun();
        else if (c == '<')
           Tag();
        else if (c == ' ') {
           Space(' ');
           r++;
           }
        else
           Other();
        }
  *w = 0;
  More = more;
  Lead = lead;
  return size_t(w - out);
}

} // namespace

size_t CleanMarkup(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine, bool &More, size_t &Lead)
{
  cMarkupCleaner cleaner(In, Length, Out, Limit, OneLine);
  return cleaner.Run(More, Lead);
}
