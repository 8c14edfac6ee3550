// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// One parsed feed item: every text is converted to the system character set,
// compacted and, for title and description, cleaned of markup when it is set.
#include "feed/item.h"

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <sys/types.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <vector>

#include "text/tools.h"
#include "text/utf8.h"

namespace {

// Raw texts are UTF-8 as the XML parser delivers them.
const char *const RawCharacterSet = "UTF8";

// Opening a converter costs far more than converting one field, so each
// target set keeps its converter (or the fact that it can't be opened).
class cConverters {
private:
  struct tEntry {
    std::string to;
    iconv_t cd;
  };
  std::vector<tEntry> entries;
public:
  ~cConverters()
  {
    for (const tEntry &e : entries) {
        if (e.cd != (iconv_t)-1)
           iconv_close(e.cd);
        }
  }
  iconv_t Get(const char *To)
  {
    for (const tEntry &e : entries) {
        if (e.to == To)
           return e.cd;
        }
    entries.push_back(tEntry{ To, iconv_open(To, RawCharacterSet) });
    return entries.back().cd;
  }
};

cConverters &Converters(void)
{
  static cConverters converters;
  return converters;
}

// UTF-8 to UTF-8 as iconv does it, without its cost: the longest run of whole
// sequences from the start that the decoder accepts and that fits in Room - 1
// bytes. Plain ASCII is checked eight bytes at a time.
void CopyValidUtf8(char *Buffer, size_t Room, const char *Raw)
{
  const unsigned char *in = (const unsigned char *)Raw;
  size_t inLeft = strlen(Raw);
  char *out = Buffer;
  size_t outLeft = Room - 1;
  while (inLeft && outLeft) {
        size_t limit = inLeft < outLeft ? inLeft : outLeft;
        size_t i = 0;
        for (uint64_t w; i + 8 <= limit; i += 8) {
            memcpy(&w, in + i, 8);
            if (w & 0x8080808080808080ull)
               break;
            }
        while (i < limit && in[i] < 0x80)
              i++;
        memcpy(out, in, i);
        out += i;
        in += i;
        inLeft -= i;
        outLeft -= i;
        if (!inLeft || !outLeft)
           break;
        size_t n = Utf8DecoderLength(in, inLeft);
        if (!n || n > outLeft)
           break;
        memcpy(out, in, n);
        out += n;
        in += n;
        inLeft -= n;
        outLeft -= n;
        }
  *out = 0;
}

// The index of the lowest byte of a word read from memory whose top bit is
// set in Flagged (nonzero; only top bits set).
inline size_t LowestFlaggedByte(uint64_t Flagged)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return size_t(__builtin_ctzll(Flagged)) >> 3;
#else
  return size_t(__builtin_clzll(Flagged)) >> 3;
#endif
}

// The flags (top bits) of a word read from memory moved on to the next byte
// in memory order; Before flags the first byte.
inline uint64_t OneByteOn(uint64_t Flags, bool Before)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return Flags << 8 | (Before ? 0x80ull : 0);
#else
  return Flags >> 8 | (Before ? 0x80ull << 56 : 0);
#endif
}

// CopyValidUtf8 followed by compactspace, in one pass over Raw: the same
// copy (same stop, same room, counted in raw bytes) with the leading run of
// bytes 1..0x20 left out and every later run written as its first byte only.
// compactspace drops the trailing isspace bytes before it cuts runs, so the
// end is settled afterwards from the raw bytes that were copied.
void CopyCompactUtf8(char *Buffer, size_t Room, const char *Raw)
{
  const unsigned char *in = (const unsigned char *)Raw;
  const unsigned char *end = in + strnlen(Raw, Room - 1);  // the copy never reads past the room
  while (in < end && *in <= ' ')  // the leading run; no NUL before end
        in++;
  const unsigned char *text = in;  // where compactspace's text starts
  char *out = Buffer;
  const uint64_t high = 0x8080808080808080ull;
#if defined(__SSE2__)
  unsigned carried = 2;  // after a whole block: whether its last byte is white space; 2: look
#endif
  while (in < end) {
        // Eight bytes at a time: a word is written whole (the output never
        // runs ahead of the input, so it has the room) and kept up to its
        // first byte with the high bit or of white space right after white
        // space; a single white-space byte is its run's first and stays.
        // Bytes below 0x21 are found exactly where the high bit is clear
        // (each byte is or-ed to 0x80 first, so nothing borrows); a wrong
        // flag in a byte with the high bit comes no earlier than that byte.
#if defined(__SSE2__)
        // The same sixteen bytes at a time where SSE2 is there (every
        // x86-64), where whole two-byte letters (a lead 0xC2..0xDF and one
        // continuation byte) don't stop it either: a block goes whole if its
        // bytes with the high bit are exactly such pairs, none cut off at
        // its end, and no white space follows white space. Compared as
        // signed bytes, the high ones are below every ASCII byte.
        if (end - in >= 16) {
           __m128i v = _mm_loadu_si128((const __m128i *)in);
           _mm_storeu_si128((__m128i *)out, v);
           unsigned high16 = unsigned(_mm_movemask_epi8(v));
           unsigned space = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)))) & ~high16;
           unsigned before = carried < 2 ? carried : in > text && in[-1] <= ' ' ? 1u : 0u;
           unsigned stop = space & (space << 1 | before);
           if (high16) {
              unsigned lead = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC1))),
                                                                       _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xE0))))));
              unsigned continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0)))));
              if (high16 != (lead | continuation) || continuation != ((lead << 1) & 0xFFFFu) || (lead & 0x8000u))
                 stop |= high16;
              }
           if (!stop) {
              in += 16;
              out += 16;
              carried = space >> 15;
              continue;
              }
           carried = 2;
           size_t k = size_t(__builtin_ctz(stop));
           in += k;
           out += k;
           }
        else
#endif
        if (end - in >= 8) {
           uint64_t w;
           memcpy(&w, in, 8);
           memcpy(out, &w, 8);
           uint64_t space = ~((w | high) - 0x2121212121212121ull) & high;
           uint64_t stop = (w & high) | (space & OneByteOn(space, in > text && in[-1] <= ' '));
           if (!stop) {
              in += 8;
              out += 8;
              continue;
              }
           size_t k = LowestFlaggedByte(stop);
           in += k;
           out += k;
           }
        unsigned char c = *in;
        if (c <= ' ') {  // a run: its first byte stays
           if (!(in > text && in[-1] <= ' '))
              *out++ = char(c);
           in++;
           while (in < end && *in <= ' ')
                 in++;
           continue;
           }
        if (c < 0x80) {
           *out++ = char(c);
           in++;
           continue;
           }
        // The common two-byte letters without the call.
        size_t n = c >= 0xC2 && c <= 0xDF && end - in >= 2 && (in[1] & 0xC0) == 0x80 ? 2 : Utf8DecoderLength(in, size_t(end - in));
        if (!n)
           break;  // invalid, cut off, or doesn't fit the room
        for (size_t i = 0; i < n; i++)  // at most six bytes
            out[i] = char(in[i]);
        out += n;
        in += n;
        }
  // The copy is [text, in). Its trailing isspace bytes go before runs are
  // cut: if the byte before them isn't white space, they were a run of
  // their own, written as one byte that now goes; if it is, their run began
  // before them and is written as it began.
  const unsigned char *p = in;
  while (p > text && isspace(p[-1])) {
        if (p[-1] > ' ') {  // a locale with wider white space
           CopyValidUtf8(Buffer, Room, Raw);
           compactspace(Buffer);
           return;
           }
        p--;
        }
  if (p < in && p > text && p[-1] > ' ')
     out--;
  *out = 0;
}

// Converts Raw into Buffer (room Room, always terminated) in the system
// character set Set (a UTF-8 system copies instead, see CopyCompactUtf8). A
// character the set lacks becomes "?" and conversion goes on; invalid input
// or a full buffer end the text at a character boundary; a converter that
// can't be opened leaves it empty.
void Convert(char *Buffer, size_t Room, const char *Raw, const char *Set)
{
  *Buffer = 0;
  iconv_t cd = Converters().Get(Set);
  if (cd == (iconv_t)-1)
     return;
  iconv(cd, NULL, NULL, NULL, NULL);  // the initial state, as a fresh converter has it
  char *in = const_cast<char *>(Raw);
  size_t inLeft = strlen(Raw);
  char *out = Buffer;
  size_t outLeft = Room - 1;
  while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != (size_t)-1)
           break;
        if (errno != EILSEQ)
           break;  // full buffer, or an incomplete sequence at the end
        size_t n = Utf8StrictLength((const unsigned char *)in, inLeft);
        if (!n || !outLeft)
           break;  // invalid input ends the text
        *out++ = '?';
        outLeft--;
        in += n;
        inLeft -= n;
        }
  *out = 0;
}

// The one working buffer all setters share; the plugin parses on one thread.
char Work[cItem::DescriptionRoom];

// Bytes that every step leaves as they are: printable ASCII, which converts
// to itself in a UTF-8 system, isn't white space to compact, and neither
// opens or closes a tag nor starts a reference.
struct tPlainBytes {
  bool plain[256];
  tPlainBytes(void)
  {
    for (int c = 0; c < 256; c++)
        plain[c] = c > 0x20 && c < 0x80 && c != '<' && c != '>' && c != '&';
  }
};

// The length of Raw if it is wholly plain and fits in Room - 1 bytes, else
// -1: such a text is its own cleaned form, so short titles and links skip
// the working buffer.
ssize_t PlainLength(const char *Raw, size_t Room)
{
  static const tPlainBytes bytes;
  if (cCharSetConv::SystemCharacterTable())
     return -1;
  for (size_t i = 0; i < Room; i++) {
      unsigned char c = (unsigned char)Raw[i];
      if (!c)
         return ssize_t(i);
      if (!bytes.plain[c])
         return -1;
      }
  return -1;  // to be cut at the room
}

// The cleaned text of Raw (its length in Length): Raw itself when it is
// plain, else the working buffer.
const char *Clean(const char *Raw, size_t Room, bool Strip, size_t &Length)
{
  if (!Raw)
     Raw = "";
  ssize_t plain = PlainLength(Raw, Room);
  if (plain >= 0) {
     Length = size_t(plain);
     return Raw;
     }
  const char *set = cCharSetConv::SystemCharacterTable();
  if (!set)
     CopyCompactUtf8(Work, Room, Raw);
  else {
     Convert(Work, Room, Raw, set);
     compactspace(Work);
     }
  if (Strip)
     striphtml(Work);
  Length = strlen(Work);
  return Work;
}

inline const char *Text(const char *Field)
{
  return Field ? Field : "";
}

}  // namespace

cItem::cItem(void)
: date(NULL)
, title(NULL)
, link(NULL)
, description(NULL)
, smallUsed(0)
{
}

bool cItem::InSmall(const char *Field) const
{
  uintptr_t f = uintptr_t(Field);
  return f >= uintptr_t(small) && f < uintptr_t(small + SmallRoom);
}

void cItem::Release(char *&Field)
{
  if (!InSmall(Field))
     free(Field);
  Field = NULL;
}

// Stores Text (length n) in small if it still has room, else in a block
// sized to it. Text already fits the field's room. A plain text is the
// caller's own, which may be this very field (SetTitle(GetTitle())), so the
// old place goes only after the copy.
void cItem::Keep(char *&Field, const char *Text, size_t n)
{
  char *block = NULL;
  if (n) {
     if (n + 1 <= size_t(SmallRoom - smallUsed)) {
        block = small + smallUsed;
        smallUsed = (unsigned char)(smallUsed + n + 1);
        }
     else
        block = (char *)malloc(n + 1);
     }
  // The whole text fits and holds only whole characters, so a plain copy is
  // what Utf8Strn0Cpy would give, in any system character set.
  if (block)
     memcpy(block, Text, n + 1);
  Release(Field);
  Field = block;
}

cItem::~cItem()
{
  Clear();
}

void cItem::Clear(void)
{
  Release(date);
  Release(title);
  Release(link);
  Release(description);
  smallUsed = 0;
}

// Every setter: clean, log at debug level with its own format, store.
void cItem::Set(char *&Field, const char *Raw, size_t Room, bool Strip, const char *LogFormat)
{
  size_t n;
  const char *text = Clean(Raw, Room, Strip, n);
  dsyslog(LogFormat, text);
  Keep(Field, text, n);
}

void cItem::SetDate(const char *Raw)
{
  Set(date, Raw, DateRoom, false, "Deverezu: cItem::SetDate(): Date: '%s'");
}

void cItem::SetTitle(const char *Raw)
{
  Set(title, Raw, TitleRoom, true, "Deverezu: cItem::SetTitle(): '%s'");
}

void cItem::SetLink(const char *Raw)
{
  Set(link, Raw, LinkRoom, false, "Deverezu: cItem::SetLink(): '%s'");
}

void cItem::SetDescription(const char *Raw)
{
  Set(description, Raw, DescriptionRoom, true, "Deverezu: cItem::SetDescription nach striphtml:= '%s'");
}

const char *cItem::GetDate(void) const
{
  return Text(date);
}

const char *cItem::GetTitle(void) const
{
  return Text(title);
}

const char *cItem::GetLink(void) const
{
  return Text(link);
}

const char *cItem::GetDescription(void) const
{
  return Text(description);
}
