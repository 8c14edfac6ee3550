// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Replacement in one pass over the text, for tables that allow it.
#include "text/entities.h"

#include <string.h>

namespace fast {

namespace {

unsigned int PairBucket(unsigned char Second, unsigned char Third)
{
  return ((unsigned int)Second * 97u + Third) & (tPreparedTable::PairBuckets - 1);
}

// Occurrences of keys never overlap when the first byte of all keys stands
// nowhere else in them; and a replacement forms no new occurrence when every
// value is non-empty and holds no byte of any key, except a value that is
// just that first byte, which can only begin a new occurrence at its own
// place. Then each opening of the text is decided on its own: the first row
// in table order that matches there, and again from that row on while the
// value is the first byte, gives what applying the rows one after the other
// gives.
bool Separable(const tPreparedTable &P)
{
  if (!P.first || P.rows.size() > 65535)
     return false;
  bool inKey[256] = { false };
  for (const tPreparedTable::tRow &r : P.rows) {
      if (r.k < 2 || r.v > r.k)
         return false;
      for (size_t j = 0; j < r.k; j++) {
          if (j > 0 && r.key[j] == P.first)
             return false;
          inKey[(unsigned char)r.key[j]] = true;
          }
      }
  for (const tPreparedTable::tRow &r : P.rows) {
      if (r.v == 0)
         return false;
      if (r.v == 1 && r.value[0] == P.first)
         continue;
      for (size_t j = 0; j < r.v; j++) {
          if (inKey[(unsigned char)r.value[j]])
             return false;
          }
      }
  return true;
}

// The buckets of the one pass, for a separable table.
void Index(tPreparedTable &P)
{
  P.pairs = true;
  for (const tPreparedTable::tRow &r : P.rows) {
      if (r.k < 3)
         P.pairs = false;
      }
  size_t buckets = P.pairs ? size_t(tPreparedTable::PairBuckets) : 256;
  P.start.assign(buckets + 1, 0);
  auto bucketOf = [&](const tPreparedTable::tRow &r) {
    return P.pairs ? PairBucket((unsigned char)r.key[1], (unsigned char)r.key[2]) : (unsigned char)r.key[1];
    };
  for (const tPreparedTable::tRow &r : P.rows)
      P.start[bucketOf(r) + 1]++;
  for (size_t b = 0; b < buckets; b++)
      P.start[b + 1] += P.start[b];
  std::vector<uint32_t> fill(P.start.begin(), P.start.end() - 1);
  P.index.resize(P.rows.size());
  for (size_t i = 0; i < P.rows.size(); i++)
      P.index[fill[bucketOf(P.rows[i])]++] = uint16_t(i);
}

// The first row from Lo on that matches at T[Q] (a first byte, Q + 1 < Len),
// or null. Eight bytes are compared at once, zero past the end: no key holds
// a zero byte, so a key running past the end never matches the word.
const tPreparedTable::tRow *RowAt(const char *T, size_t Len, size_t Q, size_t &Lo, const tPreparedTable &P)
{
  uint64_t word = 0;
  memcpy(&word, T + Q, Len - Q < 8 ? Len - Q : 8);
  // T[Q + 2] is at most the terminator, since Q + 1 < Len.
  unsigned int b = P.pairs ? PairBucket((unsigned char)T[Q + 1], (unsigned char)T[Q + 2]) : (unsigned char)T[Q + 1];
  for (uint32_t j = P.start[b], end = P.start[b + 1]; j < end; j++) {
      uint16_t i = P.index[j];
      const tPreparedTable::tRow &c = P.rows[i];
      if (i >= Lo && (word & c.mask) == c.word && (c.k <= 8 || (Q + c.k <= Len && memcmp(T + Q + 8, c.key + 8, c.k - 8) == 0))) {
         Lo = i;
         return &c;
         }
      }
  return NULL;
}

}  // namespace

void Prepare(tPreparedTable &P, const tHtmlReplace *Table, unsigned int Count)
{
  P.rows.clear();
  P.first = 0;
  bool isFirst[256] = { false };
  unsigned int firsts = 0;
  for (unsigned int i = 0; i < Count; i++) {
      const char *key = Table[i].key;
      if (!key || !*key || !Table[i].value)
         continue;  // as htmlcharconv skips it
      size_t k = strlen(key);
      uint64_t word = 0;
      uint64_t mask = 0;
      memcpy(&word, key, k < 8 ? k : 8);
      memset(&mask, 0xFF, k < 8 ? k : 8);
      P.rows.push_back(tPreparedTable::tRow{ key, Table[i].value, k, strlen(Table[i].value), word, mask });
      if (!isFirst[(unsigned char)key[0]]) {
         isFirst[(unsigned char)key[0]] = true;
         P.first = key[0];
         firsts++;
         }
      }
  if (firsts != 1)
     P.first = 0;
  P.start.clear();
  P.index.clear();
  P.separable = Separable(P);
  if (P.separable)
     Index(P);
}

size_t ApplyTable(char *T, size_t Len, const tPreparedTable &P)
{
  char *w = T;
  size_t r = 0;
  for (;;) {
      const char *hit = (const char *)memchr(T + r, P.first, Len - r);
      size_t q = hit ? size_t(hit - T) : Len;
      if (T + r != w)
         memmove(w, T + r, q - r);
      w += q - r;
      if (!hit)
         break;
      // T[q] is the first byte; rows from lo on may match at q.
      size_t lo = 0;
      bool replaced = false;
      while (!replaced && q + 1 < Len) {
            const tPreparedTable::tRow *row = RowAt(T, Len, q, lo, P);
            if (!row)
               break;
            if (row->v == 1 && row->value[0] == P.first) {
               q += row->k - 1;  // the new first byte stands just before the rest
               T[q] = P.first;
               continue;
               }
            memcpy(w, row->value, row->v);
            w += row->v;
            q += row->k;
            replaced = true;
            }
      if (!replaced)
         *w++ = T[q++];  // an opening no row matches
      r = q;
      }
  *w = 0;
  return size_t(w - T);
}

bool htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count)
{
  tPreparedTable prepared;
  Prepare(prepared, Table, Count);
  if (!prepared.separable)
     return false;
  ApplyTable(Text, strlen(Text), prepared);
  return true;
}

const tPreparedTable &PreparedParagraphTable(void)
{
  static tPreparedTable prepared;
  if (prepared.rows.empty())
     Prepare(prepared, ParagraphTable, ParagraphTableRows);
  return prepared;
}

const tPreparedTable &PreparedEntityTable(const char *Set)
{
  // EntityTableFor keeps one table per set, so its address names the set.
  static const tHtmlReplace *preparedFrom = NULL;
  static tPreparedTable prepared;
  const tHtmlReplace *table = EntityTableFor(Set);
  if (table != preparedFrom) {
     Prepare(prepared, table, EntityTableRows);
     preparedFrom = table;
     }
  return prepared;
}

}  // namespace fast
