// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline for the texts that need the working buffers.
#include "text/clean.h"

#include <string.h>

#include "text/charset.h"
#include "text/markup.h"
#include "text/utf8.h"

namespace {

// The working buffers; the plugin parses on one thread. A text is cleaned
// into Work, converted into Converted. Work holds four times the largest
// room: every character converts to at least one byte, so a text that
// Work can't hold is cut by the room anyway.
enum { FieldRoom = MaxFieldRoom, WorkLimit = 4 * FieldRoom };
char Work[WorkLimit + 1];
char Converted[FieldRoom];

// Compacts the N bytes at In into Out (at most Limit bytes, terminated):
// white space at either end dropped, each run of bytes up to 0x20 inside
// cut to its first byte, the text ended at its first invalid sequence.
size_t Compact(const char *In, size_t N, char *Out, size_t Limit)
{
  const unsigned char *p = (const unsigned char *)In, *end = p + N;
  char *w = Out;
  char run = 0;  // the first byte of the run of white space before p
  while (p < end) {
        if (*p <= ' ') {
           if (!run && w > Out)
              run = char(*p);
           p++;
           continue;
           }
        size_t n = 1;
        while (p + n < end && p[n] > ' ' && p[n] < 0x80)
              n++;  // ASCII up to the next white space or letter
        if (*p >= 0x80 && !(n = Utf8StrictLength(p, size_t(end - p))))
           break;
        if (size_t(Out + Limit - w) < n + (run ? 1 : 0)) {
           if (*p < 0x80 && size_t(Out + Limit - w) > (run ? 1u : 0u)) {
              if (run)
                 *w++ = run;
              size_t fits = size_t(Out + Limit - w);
              memcpy(w, p, fits);  // ASCII: any byte is a boundary
              w += fits;
              }
           break;
           }
        if (run)
           *w++ = run;
        run = 0;
        memcpy(w, p, n);
        w += n;
        p += n;
        }
  *w = 0;
  return size_t(w - Out);
}

} // namespace

size_t TrimEnd(const char *T, size_t N)
{
  while (N && (T[N - 1] == ' ' || T[N - 1] == '\n'))
        N--;
  return N;
}

namespace {

// Ends the text T at its first Keep bytes, trimmed, with the mark (M bytes
// at Mark) appended unless nothing is left; T has the room. The new length.
size_t EndWithMark(char *T, size_t Keep, const char *Mark, size_t M)
{
  Keep = TrimEnd(T, Keep);
  if (Keep) {
     memcpy(T + Keep, Mark, M);
     Keep += M;
     }
  T[Keep] = 0;
  return Keep;
}

} // namespace

size_t CutUtf8(char *T, size_t N, size_t Limit, const char *Mark, bool Cut)
{
  if (N <= Limit && !(Cut && Mark))
     return N;
  size_t m = Mark ? strlen(Mark) : 0;
  size_t keep = N < Limit - m ? N : Limit - m;
  while (keep > 0 && keep < N && (T[keep] & 0xC0) == 0x80)
        keep--;
  if (Mark)
     return EndWithMark(T, keep, Mark, m);
  T[keep] = 0;
  return keep;
}

namespace {

// The N bytes of UTF-8 at In as a field of Limit bytes stores them in Set:
// in UTF-8 in Work, cut where they don't fit or where Cut says so, with the
// mark where Marked; in another set converted into Converted, ending with
// the mark where Marked and they were cut. The text, its length in Length.
const char *InSet(cTargetSet &Set, const char *In, size_t N, size_t Limit, bool Marked, bool Cut, size_t &Length)
{
  if (Set.Utf8()) {
     if (In != Work)
        memmove(Work, In, N);
     Length = CutUtf8(Work, N, Limit, Marked ? Set.Mark().c_str() : NULL, Cut);
     return Work;
     }
  const std::string &mark = Set.Mark();
  size_t safe;
  bool full;
  size_t used = Set.Convert(In, N, Converted, Limit, Marked ? mark.size() : 0, safe, full);
  if (Marked && (full || Cut))
     used = EndWithMark(Converted, safe, mark.data(), mark.size());
  Converted[used] = 0;
  Length = used;
  return Converted;
}

} // namespace

bool KeepsPlainAscii(const char *Table)
{
  cTargetSet &set = cTargetSet::Get(Table);
  return set.Usable() && set.KeepsAscii();
}

const char *CleanInWork(const char *Raw, size_t Room, eTextKind Kind, bool Cut, size_t &Length, size_t &Lead)
{
  cTargetSet &set = cTargetSet::Get(cCharSetConv::SystemCharacterTable());
  Length = 0;
  Lead = 0;
  if (!set.Usable() || Room < 2 || Room > FieldRoom)
     return "";
  bool marked = Kind != tkPlain;
  bool more = false;
  size_t lead = 0;
  size_t rawLength = strlen(Raw);
  size_t n = marked ? CleanMarkup(Raw, rawLength, Work, WorkLimit, Kind == tkLine, more, lead)
                    : Compact(Raw, rawLength, Work, WorkLimit);
  const char *text = InSet(set, Work, n, Room - 1, marked, marked && (Cut || more), Length);
  if (lead) {
     size_t m = set.Utf8() ? lead : size_t(PastMarker(text) - text);  // the set's marker may be longer
     Lead = m && m < Length ? m : 0;
     }
  return text;
}

const char *TitleFromText(const char *Description, size_t Room, size_t &Length)
{
  enum { MaxCharacters = 100 };
  cTargetSet &set = cTargetSet::Get(cCharSetConv::SystemCharacterTable());
  size_t firstLine = strcspn(Description, "\n");
  size_t n = firstLine;
  const char *line = Description;
  if (!set.Utf8())
     line = Work, n = set.ToUtf8(Description, n, Work, WorkLimit);
  // The first MaxCharacters characters, and whether more follow.
  size_t end = 0;
  for (int count = 0; end < n && count < MaxCharacters; count++) {
      size_t len = Utf8StrictLength((const unsigned char *)line + end, n - end);
      end += len ? len : 1;
      }
  if (end >= n) {  // the whole first line, as stored
     n = firstLine < Room - 1 ? firstLine : Room - 1;
     memmove(Work, Description, n);
     Work[n] = 0;
     Length = n;
     return Work;
     }
  size_t cut = end;
  if (line[end] != ' ') {  // a word goes on past the limit
     const char *space = (const char *)memrchr(line, ' ', end);
     if (space && space > line)
        cut = size_t(space - line);
     }
  return InSet(set, line, TrimEnd(line, cut), Room - 1, true, true, Length);
}
