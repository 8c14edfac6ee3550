// Text cleaning: character-set conversion, tag removal and decoding of
// character references.
#include "text/tools.h"

#include <iconv.h>
#include <stdint.h>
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

// Replaces Key (length K) by Value (length V <= K) in T (length Len) with the
// results of searching again from the start of the text after each
// replacement. An occurrence that ends before the last replacement would have
// been found before it, so the search resumes K - 1 bytes ahead of it. While
// the text shrinks it is held as T[0, w), already final, followed by
// T[r, Len], not yet looked at. Updates Len; returns whether anything was
// replaced.
bool ReplaceAll(char *T, size_t &Len, const char *Key, size_t K, const char *Value, size_t V)
{
  const char *hit = strstr(T, Key);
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
      hit = strstr(T + r, Key);
      if (!hit)
         break;
      }
  memmove(T + w, T + r, Len - r + 1);
  Len = w + (Len - r);
  return true;
}

// Which three-byte openings of keys the text holds, hashed into 1024 bits.
// A row whose opening is missing can't match, which spares most rows of the
// entity table their search. Collisions only cost a search.
class cOpenings {
private:
  uint64_t bits[16];
  static unsigned int Hash(const char *S)
  {
    uint32_t v = uint32_t((unsigned char)S[0]) << 16 | uint32_t((unsigned char)S[1]) << 8 | (unsigned char)S[2];
    return (v * 2654435761u) >> 22;
  }
public:
  // Records the openings in T that start with a byte in First (or with Only,
  // if it isn't 0: the common case of one first byte for all keys).
  void Collect(const char *T, const bool *First, char Only)
  {
    memset(bits, 0, sizeof(bits));
    if (Only) {
       for (const char *p = strchr(T, Only); p; p = strchr(p + 1, Only)) {
           if (p[1] && p[2]) {
              unsigned int h = Hash(p);
              bits[h >> 6] |= uint64_t(1) << (h & 63);
              }
           }
       return;
       }
    for (const char *p = T; *p; p++) {
        if (First[(unsigned char)*p] && p[1] && p[2]) {
           unsigned int h = Hash(p);
           bits[h >> 6] |= uint64_t(1) << (h & 63);
           }
        }
  }
  bool Has(const char *Key) const
  {
    unsigned int h = Hash(Key);
    return bits[h >> 6] & (uint64_t(1) << (h & 63));
  }
};

inline bool Usable(const tHtmlReplace &Row)
{
  return Row.key && *Row.key && Row.value;  // an empty key would match forever
}

// A table made ready for ApplyTable: the usable rows with their lengths, and
// what the opening filter needs.
struct tPreparedTable {
  struct tRow {
    const char *key;
    const char *value;
    size_t k;
    size_t v;
    bool reopens;  // its replacement can form a key opening the text lacked
  };
  std::vector<tRow> rows;
  bool first[256];
  bool filter;     // every key has three bytes, so openings can be checked
  char only;       // the one first byte of all keys, or 0
};

void Prepare(tPreparedTable &P, const tHtmlReplace *Table, unsigned int Count)
{
  P.rows.clear();
  memset(P.first, 0, sizeof(P.first));
  P.filter = true;
  P.only = 0;
  // Bytes that stand at places 0..2 of some key: only a value holding one of
  // them (or an empty value, which joins its neighbours) can form an opening.
  bool opening[256] = { false };
  unsigned int firsts = 0;
  for (unsigned int i = 0; i < Count; i++) {
      if (!Usable(Table[i]))
         continue;
      const char *key = Table[i].key;
      P.rows.push_back(tPreparedTable::tRow{ key, Table[i].value, strlen(key), strlen(Table[i].value), false });
      if (P.rows.back().k < 3)
         P.filter = false;
      if (!P.first[(unsigned char)key[0]]) {
         P.first[(unsigned char)key[0]] = true;
         P.only = key[0];
         firsts++;
         }
      for (size_t j = 0; j < 3 && key[j]; j++)
          opening[(unsigned char)key[j]] = true;
      }
  if (firsts != 1)
     P.only = 0;
  for (tPreparedTable::tRow &r : P.rows) {
      r.reopens = r.v == 0;
      for (size_t j = 0; j < r.v && !r.reopens; j++)
          r.reopens = opening[(unsigned char)r.value[j]];
      }
}

// Applies the prepared rows to T (length Len); returns the new length.
// Openings are collected once and again only after a replacement that can
// have formed a new one; openings a replacement removed stay recorded, which
// only costs a search.
size_t ApplyTable(char *T, size_t Len, const tPreparedTable &P)
{
  if (P.rows.empty())
     return Len;
  if (P.only && !memchr(T, P.only, Len))
     return Len;  // no key can start anywhere
  cOpenings openings;
  bool collected = false;
  for (const tPreparedTable::tRow &row : P.rows) {
      if (P.filter) {
         if (!collected) {
            openings.Collect(T, P.first, P.only);
            collected = true;
            }
         if (!openings.Has(row.key))
            continue;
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
      if (ReplaceAll(T, Len, row.key, row.k, row.value, row.v) && row.reopens)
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

char *striphtml(char *Text)
{
  if (!Text)
     return NULL;
  size_t len = ApplyTable(Text, strlen(Text), PreparedParagraphTable());
  // The nesting counter is a signed 8-bit value, held here as its byte:
  // 0x80..0xFF are the negative values, so 128 "<" wrap it to -128 and
  // copying starts again.
  unsigned char depth = 0;
  char *w = Text;
  const char *r = Text;
  for (;;) {
      size_t run = strcspn(r, "<>");  // the bytes up to the next bracket
      if (depth == 0 || depth >= 0x80) {
         if (w != r)
            memmove(w, r, run);
         w += run;
         }
      r += run;
      if (!*r)
         break;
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
