// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The compacting copy. Three tiers read the raw text, each taking what it
// can and leaving the rest to the next: sixteen-byte blocks (text/blocks.h),
// eight-byte words (text/words.h), single bytes and sequences.
#include "text/compact.h"

#include <ctype.h>
#include <string.h>

#include <vdr/tools.h>
#include "text/blocks.h"
#include "text/utf8.h"
#include "text/words.h"

namespace fast {

namespace {

// UTF-8 to UTF-8 as the C library's converter does it: the longest run of
// whole sequences from the start that its decoder accepts and that fits in
// Room - 1 bytes.
void CopyValidUtf8(char *Buffer, size_t Room, const char *Raw)
{
  const unsigned char *in = (const unsigned char *)Raw;
  size_t inLeft = strlen(Raw);
  char *out = Buffer;
  size_t outLeft = Room - 1;
  for (size_t n; inLeft && (n = Utf8DecoderLength(in, inLeft)) && n <= outLeft; in += n, inLeft -= n, outLeft -= n) {
      memcpy(out, in, n);
      out += n;
      }
  *out = 0;
}

// The bytes of a block or word that go whole: the output never runs ahead
// of the input, so it has the room, and what lies past a stop is written
// over by the bytes that follow it.

// A sixteen-byte block up to its first stop; returns the bytes taken (16
// when it goes whole). Carried: 0 or 1 when the byte before In is known not
// to be or to be white space from the block before, else 2.
inline size_t TakeBlock(char *Out, const unsigned char *In, bool SpaceBefore, unsigned &Carried)
{
  unsigned space;
  unsigned before = Carried < 2 ? Carried : SpaceBefore ? 1u : 0u;
  unsigned stop = blocks::CompactStops16(In, before, space);
  memcpy(Out, In, 16);
  if (!stop) {
     Carried = space >> 15;
     return 16;
     }
  Carried = 2;
  return size_t(__builtin_ctz(stop));
}

// An eight-byte word up to its first stop; returns the bytes taken.
inline size_t TakeWord(char *Out, const unsigned char *In, bool SpaceBefore)
{
  uint64_t w = words::Load(In);
  memcpy(Out, &w, 8);
  uint64_t stop = words::CompactStops(w, SpaceBefore);
  return stop ? words::FirstFlaggedByte(stop) : 8;
}

}  // namespace

void CopyCompactUtf8(char *Buffer, size_t Room, const char *Raw)
{
  const unsigned char *in = (const unsigned char *)Raw;
  const unsigned char *end = in + strnlen(Raw, Room - 1);  // the copy never reads past the room
  while (in < end && *in <= ' ')  // the leading run; no NUL before end
        in++;
  const unsigned char *text = in;  // where compactspace's text starts
  char *out = Buffer;
  unsigned carried = 2;
  auto spaceBefore = [&] { return in > text && in[-1] <= ' '; };
  while (in < end) {
        size_t taken = 0;
        if (end - in >= 16) {
           taken = TakeBlock(out, in, carried == 2 && spaceBefore(), carried);
           in += taken;
           out += taken;
           if (taken == 16)
              continue;
           }
        else if (end - in >= 8) {
           taken = TakeWord(out, in, spaceBefore());
           in += taken;
           out += taken;
           if (taken == 8)
              continue;
           }
        // One byte, a run of white space, or one sequence.
        unsigned char c = *in;
        if (c <= ' ') {  // a run: its first byte stays
           if (!spaceBefore())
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
  // The copy is [text, in). compactspace drops its trailing isspace bytes
  // before it cuts runs: if the byte before them isn't white space, they
  // were a run of their own, written as one byte that now goes; if it is,
  // their run began before them and is written as it began.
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

}  // namespace fast
