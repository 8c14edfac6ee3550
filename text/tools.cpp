// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: character-set conversion, tag removal and decoding of
// character references.
#include "text/tools.h"

#include <iconv.h>
#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <vector>

int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To)
{
  if (!To || !From) {
     esyslog("Deverezu: charsetconv(): charset is not valid");
     return -1;
     }
  if (OutRoom < 0 || Length < 0)
     return -1;
  iconv_t cd = iconv_open(To, From);
  if (cd == (iconv_t)-1)
     return -1;
  char *in = const_cast<char *>(In);
  size_t inLeft = size_t(Length);
  char *out = Out;
  size_t outLeft = size_t(OutRoom);
  size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (result == (size_t)-1)
     return -1;
  return OutRoom - int(outLeft);
}

namespace {

// Is the key at position P of the text T[0, W) + T[R, ...)?
inline bool MatchesAt(const char *T, size_t P, size_t W, size_t R, const char *Key, size_t K)
{
  for (size_t i = 0; i < K; i++) {
      size_t pos = P + i;
      char c = pos < W ? T[pos] : T[R + (pos - W)];
      if (c != Key[i])  // the terminator never matches, so reading stops at it
         return false;
      }
  return true;
}

// Where the key openings of the text stand: every byte that begins some key,
// chained per hash of its first Bytes bytes, each chain in text order. A row
// then looks only at the places with its own opening.
class cOpenings {
private:
  enum { Buckets = 1024 };
  int32_t head[Buckets];
  std::vector<uint32_t> pos;
  std::vector<int32_t> next;
  size_t bytes;
  unsigned int Hash(const char *S) const
  {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; i++)
        v = v << 8 | (unsigned char)S[i];
    return (v * 2654435761u) >> 22;
  }
public:
  // Records the places in T that hold a byte in First (or Only, if it isn't
  // 0: the common case of one first byte for all keys) followed by at least
  // Bytes - 1 more bytes; every key is at least Bytes (3 or 4) long.
  void Collect(const char *T, size_t Len, const bool *First, char Only, size_t Bytes)
  {
    bytes = Bytes;
    pos.clear();
    if (Only) {
       for (const char *p = (const char *)memchr(T, Only, Len); p; p = (const char *)memchr(p + 1, Only, Len - size_t(p + 1 - T))) {
           if (size_t(p - T) + Bytes <= Len)
              pos.push_back(uint32_t(p - T));
           }
       }
    else {
       for (size_t i = 0; i + Bytes <= Len; i++) {
           if (First[(unsigned char)T[i]])
              pos.push_back(uint32_t(i));
           }
       }
    for (int32_t &h : head)
        h = -1;
    next.resize(pos.size());
    for (size_t i = pos.size(); i-- > 0;) {
        unsigned int h = Hash(T + pos[i]);
        next[i] = head[h];
        head[h] = int32_t(i);
        }
  }
  // The first recorded place that may hold Key, or -1.
  int32_t First(const char *Key) const { return head[Hash(Key)]; }
  int32_t Next(int32_t I) const { return next[size_t(I)]; }
  size_t Pos(int32_t I) const { return pos[size_t(I)]; }
};

// Replaces Key (length K) by Value (length V <= K) in T (length Len) with the
// results of searching again from the start of the text after each
// replacement. An occurrence that ends before the last replacement would have
// been found before it, so the search resumes K - 1 bytes ahead of it. While
// the text shrinks it is held as T[0, w), already final, followed by
// T[r, Len], not yet looked at. The not-yet-looked-at part is unchanged, so
// with Openings (collected on the text as it came) the next occurrence is
// found among the recorded places instead of by a search of the rest.
// Updates Len; returns whether anything was replaced.
bool ReplaceAll(char *T, size_t &Len, const char *Key, size_t K, const char *Value, size_t V, const cOpenings *Openings)
{
  const size_t len = Len;
  int32_t at = Openings ? Openings->First(Key) : -1;
  // The first occurrence starting at or after From in the unchanged part.
  auto find = [&](size_t From) -> const char * {
    if (!Openings)
       return strstr(T + From, Key);
    for (; at >= 0; at = Openings->Next(at)) {
        size_t q = Openings->Pos(at);
        if (q >= From && q + K <= len && memcmp(T + q, Key, K) == 0)
           return T + q;
        }
    return NULL;
    };
  const char *hit = find(0);
  if (!hit)
     return false;
  size_t w = 0;
  size_t r = 0;
  for (;;) {
      size_t q = size_t(hit - T);
      if (w != r)
         memmove(T + w, T + r, q - r);
      size_t m = w + (q - r);
      memcpy(T + m, Value, V);
      w = m + V;
      r = q + K;
      // Occurrences starting before w overlap the value just written.
      size_t p = m > K - 1 ? m - (K - 1) : 0;
      while (p < w) {
            if (!MatchesAt(T, p, w, r, Key, K)) {
               p++;
               continue;
               }
            if (p + K <= w) {  // wholly inside the final part
               memmove(T + p + V, T + p + K, w - (p + K));
               w -= K - V;
               }
            else {
               r += p + K - w;
               w = p + V;
               }
            memcpy(T + p, Value, V);
            m = p;
            p = m > K - 1 ? m - (K - 1) : 0;
            }
      hit = find(r);
      if (!hit)
         break;
      }
  memmove(T + w, T + r, Len - r + 1);
  Len = w + (Len - r);
  return true;
}

inline bool Usable(const tHtmlReplace &Row)
{
  return Row.key && *Row.key && Row.value;  // an empty key would match forever
}

// A table made ready for ApplyTable: the usable rows with their lengths, and
// what the openings need.
struct tPreparedTable {
  struct tRow {
    const char *key;
    const char *value;
    size_t k;
    size_t v;
    uint64_t word;  // the first min(k, 8) bytes of the key as loaded from memory
    uint64_t mask;  // the bytes of word that belong to the key
  };
  std::vector<tRow> rows;
  bool first[256];
  size_t opening;  // bytes the openings are told apart by: 3 or 4, 0 if a key is shorter than 3
  char only;       // the one first byte of all keys, or 0
  // Set when no replacement can form or break an occurrence of another key
  // (see Separable); rows are then applied in one pass over the text.
  bool separable;
  // Rows of the one pass by the bytes after the first: by the second and
  // third byte when every key has them (hashed, so a bucket may also hold
  // rows of other pairs), else by the second; each bucket in table order,
  // all of them in one array.
  enum { PairBuckets = 1024 };
  bool pairs;
  std::vector<uint32_t> start;  // bucket b is index[start[b], start[b + 1])
  std::vector<uint16_t> index;
  static unsigned int PairBucket(unsigned char Second, unsigned char Third)
  {
    return ((unsigned int)Second * 97u + Third) & (PairBuckets - 1);
  }
};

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
  if (!P.only || P.rows.size() > 65535)
     return false;
  bool inKey[256] = { false };
  for (const tPreparedTable::tRow &r : P.rows) {
      if (r.k < 2 || r.v > r.k)
         return false;
      for (size_t j = 0; j < r.k; j++) {
          if (j > 0 && r.key[j] == P.only)
             return false;
          inKey[(unsigned char)r.key[j]] = true;
          }
      }
  for (const tPreparedTable::tRow &r : P.rows) {
      if (r.v == 0)
         return false;
      if (r.v == 1 && r.value[0] == P.only)
         continue;
      for (size_t j = 0; j < r.v; j++) {
          if (inKey[(unsigned char)r.value[j]])
             return false;
          }
      }
  return true;
}

// The one pass of a separable table over T (length Len); returns the new length.
size_t ApplySeparable(char *T, size_t Len, const tPreparedTable &P)
{
  char *w = T;
  size_t r = 0;
  for (;;) {
      const char *hit = (const char *)memchr(T + r, P.only, Len - r);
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
            // The next eight bytes, zero past the end: no key holds a zero
            // byte, so a key running past the end never matches the word.
            uint64_t word = 0;
            memcpy(&word, T + q, Len - q < 8 ? Len - q : 8);
            // T[q + 2] is at most the terminator, since q + 1 < Len.
            unsigned int b = P.pairs ? tPreparedTable::PairBucket((unsigned char)T[q + 1], (unsigned char)T[q + 2]) : (unsigned char)T[q + 1];
            const tPreparedTable::tRow *row = NULL;
            for (uint32_t j = P.start[b], end = P.start[b + 1]; j < end; j++) {
                uint16_t i = P.index[j];
                const tPreparedTable::tRow &c = P.rows[i];
                if (i >= lo && (word & c.mask) == c.word && (c.k <= 8 || (q + c.k <= Len && memcmp(T + q + 8, c.key + 8, c.k - 8) == 0))) {
                   row = &c;
                   lo = i;
                   break;
                   }
                }
            if (!row)
               break;
            if (row->v == 1 && row->value[0] == P.only) {
               q += row->k - 1;  // the new first byte stands just before the rest
               T[q] = P.only;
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

void Prepare(tPreparedTable &P, const tHtmlReplace *Table, unsigned int Count)
{
  P.rows.clear();
  memset(P.first, 0, sizeof(P.first));
  P.opening = 4;
  P.only = 0;
  unsigned int firsts = 0;
  for (unsigned int i = 0; i < Count; i++) {
      if (!Usable(Table[i]))
         continue;
      const char *key = Table[i].key;
      size_t k = strlen(key);
      uint64_t word = 0;
      uint64_t mask = 0;
      memcpy(&word, key, k < 8 ? k : 8);
      memset(&mask, 0xFF, k < 8 ? k : 8);
      P.rows.push_back(tPreparedTable::tRow{ key, Table[i].value, k, strlen(Table[i].value), word, mask });
      if (k < P.opening)
         P.opening = k < 3 ? 0 : k;
      if (!P.first[(unsigned char)key[0]]) {
         P.first[(unsigned char)key[0]] = true;
         P.only = key[0];
         firsts++;
         }
      }
  if (firsts != 1)
     P.only = 0;
  P.start.clear();
  P.index.clear();
  P.separable = Separable(P);
  if (P.separable) {
     P.pairs = true;
     for (const tPreparedTable::tRow &r : P.rows) {
         if (r.k < 3)
            P.pairs = false;
         }
     size_t buckets = P.pairs ? size_t(tPreparedTable::PairBuckets) : 256;
     P.start.assign(buckets + 1, 0);
     auto bucketOf = [&](const tPreparedTable::tRow &r) {
       return P.pairs ? tPreparedTable::PairBucket((unsigned char)r.key[1], (unsigned char)r.key[2]) : (unsigned char)r.key[1];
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
}

// Applies the prepared rows to T (length Len); returns the new length.
// Openings are collected once and again after each row that replaced
// something, since their places moved.
size_t ApplyTable(char *T, size_t Len, const tPreparedTable &P)
{
  if (P.rows.empty())
     return Len;
  if (P.only && !memchr(T, P.only, Len))
     return Len;  // no key can start anywhere
  if (P.separable)
     return ApplySeparable(T, Len, P);
  thread_local cOpenings openings;
  bool collected = false;
  for (const tPreparedTable::tRow &row : P.rows) {
      if (P.opening && !collected) {
         openings.Collect(T, Len, P.first, P.only, P.opening);
         collected = true;
         }
      if (row.v > row.k) {
         if (strstr(T, row.key)) {
            esyslog("Deverezu: htmlcharconv(): cannot reallocate string");
            return Len;
            }
         continue;
         }
      if (row.v == row.k && memcmp(row.key, row.value, row.k) == 0)
         continue;  // replacing a key by itself would never end
      if (ReplaceAll(T, Len, row.key, row.k, row.value, row.v, P.opening ? &openings : NULL))
         collected = false;
      }
  return Len;
}

// The entity table with its letters in the system character set Set: stored
// texts are wholly in that set. A letter the set lacks becomes "?". Built
// once per set.
const tPreparedTable &EntityTableFor(const char *Set)
{
  static std::string cachedSet;
  static std::vector<std::string> values;
  static std::vector<tHtmlReplace> rows;
  static tPreparedTable prepared;
  if (!rows.empty() && cachedSet == Set)
     return prepared;
  values.assign(EntityTableRows, std::string());
  rows.clear();
  for (unsigned int i = 0; i < EntityTableRows; i++) {
      const char *value = EntityTable[i].value;
      int n = int(strlen(value));
      bool ascii = true;
      for (int j = 0; j < n; j++) {
          if ((unsigned char)value[j] >= 0x80)
             ascii = false;
          }
      if (ascii)
         values[i] = value;
      else {
         // No room beyond the UTF-8 length: the value must stay no longer than its key.
         char out[8];
         int done = charsetconv(out, n, value, n, "UTF-8", Set);
         values[i] = done > 0 ? std::string(out, size_t(done)) : std::string("?");
         }
      }
  for (unsigned int i = 0; i < EntityTableRows; i++)
      rows.push_back(tHtmlReplace{ EntityTable[i].key, values[i].c_str() });
  cachedSet = Set;
  Prepare(prepared, rows.data(), EntityTableRows);
  return prepared;
}

const tPreparedTable &PreparedEntityTable(void)
{
  static tPreparedTable prepared;
  if (prepared.rows.empty())
     Prepare(prepared, EntityTable, EntityTableRows);
  return prepared;
}

const tPreparedTable &PreparedParagraphTable(void)
{
  static tPreparedTable prepared;
  if (prepared.rows.empty())
     Prepare(prepared, ParagraphTable, ParagraphTableRows);
  return prepared;
}

}  // namespace

char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count)
{
  if (!Text || !Table)
     return NULL;
  tPreparedTable prepared;
  Prepare(prepared, Table, Count);
  ApplyTable(Text, strlen(Text), prepared);
  return Text;
}

namespace {

// The paragraph table can be applied inside the tag loop when it is one row
// whose key opens with '<' (separable, so no other '<' in it) and whose value
// holds no bracket: every occurrence then begins at a '<' the loop stops at
// anyway, and what the row writes is plain text to the loop.
const tPreparedTable::tRow *FusableParagraphRow(const tPreparedTable &P)
{
  if (!P.separable || P.only != '<' || P.rows.size() != 1)
     return NULL;
  const tPreparedTable::tRow &row = P.rows[0];
  if (memchr(row.value, '<', row.v) || memchr(row.value, '>', row.v))
     return NULL;
  return &row;
}

// Does the row's key stand at T (N bytes left)? Inline: keys are a few bytes.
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

// '<' and '>' are the only bytes that give 0x3E when or-ed with 0x02, so
// one compare finds either.
#if defined(__SSE2__)
inline unsigned BracketsIn(__m128i V)
{
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(V, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3E))));
}
#endif

// The first '<' or '>' at or after From, or End when there is none.
inline const char *NextBracket(const char *From, const char *End)
{
  const char *p = From;
  // Eight bytes at a time: a word with a zero byte after the xor holds a
  // bracket; the byte loop then finds it.
  const uint64_t ones = 0x0101010101010101ull;
  for (; End - p >= 8; p += 8) {
      uint64_t w;
      memcpy(&w, p, 8);
      w = (w | ones * 0x02) ^ (ones * 0x3E);
      if ((w - ones) & ~w & (ones * 0x80))
         break;
      }
  for (; p < End; p++) {
      if ((*p | 0x02) == 0x3E)
         return p;
      }
  return End;
}

}  // namespace

char *striphtml(char *Text)
{
  if (!Text)
     return NULL;
  size_t len = strlen(Text);
  const tPreparedTable &paragraphs = PreparedParagraphTable();
  const tPreparedTable::tRow *paragraph = FusableParagraphRow(paragraphs);
  if (!paragraph)
     len = ApplyTable(Text, len, paragraphs);
  // The nesting counter is a signed 8-bit value, held here as its byte:
  // 0x80..0xFF are the negative values, so 128 "<" wrap it to -128 and
  // copying starts again.
  unsigned char depth = 0;
  char *w = Text;
  const char *r = Text;
  const char *end = Text + len;
  for (;;) {
      bool copying = depth == 0 || depth >= 0x80;
#if defined(__SSE2__)
      // Sixteen bytes at a time up to the next bracket. Once the output is
      // sixteen bytes behind, a run is stored as the whole block: the bytes
      // past the run land where later output or nothing at all goes.
      if (end - r >= 16) {
         __m128i v = _mm_loadu_si128((const __m128i *)r);
         unsigned found = BracketsIn(v);
         size_t run = found ? size_t(__builtin_ctz(found)) : 16;
         if (copying) {
            if (r - w >= 16)
               _mm_storeu_si128((__m128i *)w, v);
            else if (w != r)
               memmove(w, r, run);
            w += run;
            }
         r += run;
         if (!found)
            continue;
         }
      else
#endif
         {
         const char *bracket = NextBracket(r, end);
         size_t run = size_t(bracket - r);
         if (copying) {
            if (w != r)
               memmove(w, r, run);
            w += run;
            }
         r = bracket;
         if (r == end)
            break;
         }
      if (*r == '<' && paragraph && OpensParagraph(r, size_t(end - r), *paragraph)) {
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
  len = size_t(w - Text);
  const char *set = cCharSetConv::SystemCharacterTable();
  ApplyTable(Text, len, set ? EntityTableFor(set) : PreparedEntityTable());
  return Text;
}

void *myrealloc(void *Block, unsigned int Size)
{
  return Block ? realloc(Block, Size) : malloc(Size);
}
