// Text cleaning: character-set conversion, tag removal and decoding of
// character references.
#include "text/tools.h"

#include <iconv.h>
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
// T[r, Len], not yet looked at. Returns the new length.
size_t ReplaceAll(char *T, size_t Len, const char *Key, size_t K, const char *Value, size_t V)
{
  const char *hit = strstr(T, Key);
  if (!hit)
     return Len;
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
  return w + (Len - r);
}

// Applies the first Count rows of Table to T (length Len); returns the new
// length.
size_t ApplyTable(char *T, size_t Len, const tHtmlReplace *Table, unsigned int Count)
{
  for (unsigned int i = 0; i < Count; i++) {
      const char *key = Table[i].key;
      const char *value = Table[i].value;
      if (!key || !*key || !value)
         continue;  // an empty key would match forever
      size_t k = strlen(key);
      size_t v = strlen(value);
      if (v > k) {
         if (strstr(T, key)) {
            esyslog("Deverezu: htmlcharconv(): cannot reallocate string");
            return Len;
            }
         continue;
         }
      if (v == k && memcmp(key, value, k) == 0)
         continue;  // replacing a key by itself would never end
      Len = ReplaceAll(T, Len, key, k, value, v);
      }
  return Len;
}

// The entity table with its letters in the system character set Set: stored
// texts are wholly in that set. A letter the set lacks becomes "?". Built
// once per set.
const tHtmlReplace *EntityTableFor(const char *Set)
{
  static std::string cachedSet;
  static std::vector<std::string> values;
  static std::vector<tHtmlReplace> rows;
  if (!rows.empty() && cachedSet == Set)
     return rows.data();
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
  return rows.data();
}

}  // namespace

char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count)
{
  if (!Text || !Table)
     return NULL;
  ApplyTable(Text, strlen(Text), Table, Count);
  return Text;
}

char *striphtml(char *Text)
{
  if (!Text)
     return NULL;
  size_t len = ApplyTable(Text, strlen(Text), ParagraphTable, ParagraphTableRows);
  // The nesting counter is a signed 8-bit value, held here as its byte:
  // 0x80..0xFF are the negative values, so 128 "<" wrap it to -128 and
  // copying starts again.
  unsigned char depth = 0;
  char *w = Text;
  const char *end = Text + len;
  for (const char *r = Text; r < end; r++) {
      char c = *r;
      if (c == '<')
         depth++;
      else if (c == '>')
         depth--;
      else if (depth == 0 || depth >= 0x80)
         *w++ = c;
      }
  *w = 0;
  len = size_t(w - Text);
  const char *set = cCharSetConv::SystemCharacterTable();
  ApplyTable(Text, len, set ? EntityTableFor(set) : EntityTable, EntityTableRows);
  return Text;
}

void *myrealloc(void *Block, unsigned int Size)
{
  return Block ? realloc(Block, Size) : malloc(Size);
}
