// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Tag removal from bracket to bracket.
#include "text/tags.h"

#include <string.h>

#include <vdr/tools.h>
#include "text/blocks.h"
#include "text/entities.h"
#include "text/words.h"

namespace fast {

namespace {

// The paragraph table can be applied inside the tag loop when it is one row
// whose key opens with '<' (separable, so no other '<' in it) and whose value
// holds no bracket: every occurrence then begins at a '<' the loop stops at
// anyway, and what the row writes is plain text to the loop.
const tPreparedTable::tRow *FusableParagraphRow(const tPreparedTable &P)
{
  if (!P.separable || P.first != '<' || P.rows.size() != 1)
     return NULL;
  const tPreparedTable::tRow &row = P.rows[0];
  if (memchr(row.value, '<', row.v) || memchr(row.value, '>', row.v))
     return NULL;
  return &row;
}

// Whether the row's key stands at T (N bytes left), its '<' already seen.
inline bool OpensParagraph(const char *T, size_t N, const tPreparedTable::tRow &Row)
{
  if (N < Row.k)
     return false;
  for (size_t i = 1; i < Row.k; i++) {
      if (T[i] != Row.key[i])
         return false;
      }
  return true;
}

// The first '<' or '>' at or after From, or End: eight bytes at a time, then
// byte by byte.
inline const char *NextBracket(const char *From, const char *End)
{
  const char *p = From;
  while (End - p >= 8 && !words::HasBracket(words::Load(p)))
        p += 8;
  for (; p < End; p++) {
      if ((*p | 0x02) == 0x3E)
         return p;
      }
  return End;
}

// The run of bytes without a bracket at R, moved to W while Copying; the
// bracket that ends it, or End.
inline const char *TakeRun(char *&W, const char *R, const char *End, bool Copying)
{
  // Sixteen bytes at a time. Once the output is sixteen bytes behind, a run
  // is stored as the whole block: the bytes past the run land where later
  // output or nothing at all goes.
  while (End - R >= 16) {
        unsigned found = blocks::Brackets16(R);
        size_t run = found ? size_t(__builtin_ctz(found)) : 16;
        if (Copying) {
           if (R - W >= 16)
              memcpy(W, R, 16);
           else if (W != R)
              memmove(W, R, run);
           W += run;
           }
        R += run;
        if (found)
           return R;
        }
  const char *bracket = NextBracket(R, End);
  size_t run = size_t(bracket - R);
  if (Copying) {
     if (W != R)
        memmove(W, R, run);
     W += run;
     }
  return bracket;
}

}  // namespace

bool striphtml(char *Text)
{
  const tPreparedTable::tRow *paragraph = FusableParagraphRow(PreparedParagraphTable());
  const tPreparedTable &entities = PreparedEntityTable(cCharSetConv::SystemCharacterTable());
  if (!paragraph || !entities.separable)
     return false;
  size_t len = strlen(Text);
  // The nesting counter is a signed 8-bit value, held here as its byte:
  // 0x80..0xFF are the negative values, so 128 "<" wrap it to -128 and
  // copying starts again.
  unsigned char depth = 0;
  char *w = Text;
  const char *r = Text;
  const char *end = Text + len;
  for (;;) {
      bool copying = depth == 0 || depth >= 0x80;
      r = TakeRun(w, r, end, copying);
      if (r == end)
         break;
      if (*r == '<' && OpensParagraph(r, size_t(end - r), *paragraph)) {
         // The row's value, text to the loop; its key's brackets are gone.
         if (copying) {
            memcpy(w, paragraph->value, paragraph->v);
            w += paragraph->v;
            }
         r += paragraph->k;
         continue;
         }
      if (*r++ == '<')
         depth++;
      else
         depth--;
      }
  *w = 0;
  ApplyTable(Text, size_t(w - Text), entities);
  return true;
}

}  // namespace fast
