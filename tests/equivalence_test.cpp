// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin's cleaning gives what the plain reading of the rules
// (support/textoracle.h) gives: every setter, with and without the parser's
// cut, striphtml and striphtmlline, in a UTF-8 and an ISO-8859-15 system,
// on texts made of pieces that stress each rule, at every length around the
// thirty-two-byte blocks and around the fields' rooms.
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/item.h"
#include <vdr/tools.h>
#include "support/testutil.h"
#include "support/fields.h"
#include "support/textoracle.h"
#include "text/blocks.h"
#include "text/tools.h"

namespace {

typedef std::vector<std::string> tPieces;

// The piece alphabets: markup, references, layout, letters and broken
// sequences, plain text with single spaces.
struct tAlphabet {
  const char *what;
  tPieces pieces;
  };

const tAlphabet Alphabets[] = {
  { "markup", { "<", ">", "a", "bc", " ", "<p>", "</p>", "<b>", "</b>", "<br>", "<li>", "<td>", "<pre>", "</pre>",
                "<script>", "</script>", "<style x>", "<!--", "-->", "<!", "<?", "</", "=\"", "='", "\"", "'", "=",
                "<a href=\"x>y\">", "<P", "p>", std::string(20, 'x') } },
  { "references", { "&", "amp;", "lt;", "#", "x", "38;", "#039;", "#8364;", "#x1F600;", "#0;", "#128;", "#1;",
                    "nbsp;", "zwj;", "nGt;", "NotEqualTilde;", "auml;", "a", ";", " ", "<br>", "\n" } },
  { "layout", { "a", "~", " ", "  ", "\t", "\n", "\r\n", "\r", "\f", "\v", "\x01", "\x7F", "\xC2\xA0", "\xE2\x80\x8B",
                "\xEF\xBB\xBF", "<br>", "<p>", "<pre>", "</pre>", "<td>", "word" } },
  { "letters", { "a", "Z", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x80\x9C", "\xE2\x80\xA6", "\xE2\x84\xA2",
                 "\xC5\x99", "\xC7\x96", "\xEF\xAC\x81", "\xE2\x80\x83", "\xF4\x90\x80\x80", "\xC0\x80", "\xED\xA0\x80",
                 "\x80", "\xFF", "\xC3", "\xE2\x82", " ", "\xC2\x80", "\xC2\x81", "\xC2\x93", "\xC2\x9F", "\xCC\x81",
                 "\xC7\x85", "\xC3\x9F", "\xEF\xB8\x8F" } },
  { "structure", { "a", "bc", " ", "  ", "\t", "\n", "\n\n", "\r\n", "<p>", "</p>", "<div>", "</div>", "<h2>", "<br>",
                   "<ul>", "</ul>", "<ol>", "<ol start=\"7\">", "<ol start=x>", "</ol>", "<li>", "</li>", "<pre>", "<pre>\n",
                   "</pre>", "<div hidden>", "<span style=\"display : NONE\">", "</span>", "<img hidden>", "<div hidden/>",
                   "<b>", "</b>", "&#9;", "&#10;", "&nbsp;", "\xC3\xA4", "<table>", "<td>", "<!-- -->" } },
  { "plain text", { "a", "bc", "\xC3\xA4", " ", "  ", "\t", "\n", "\n\n", "\r\n\r\n", " \n \n ", "&amp;", "&#10;", "<", "< b" } },
  { "plain", { "a", "Z", "0", "~", "!", ";", "#", ">", "abcdefghij", " ", "  ", "&", "<", "\xC3\xA4", "\xD0\xA1",
               "\xC3\x80", "\xDF\xBF", "\xC2\x92" } },
  };

// A text of Length bytes or a little more, of random pieces.
std::string RandomText(std::mt19937 &Random, const tPieces &Pieces, size_t Length)
{
  std::uniform_int_distribution<size_t> pick(0, Pieces.size() - 1);
  std::string text;
  while (text.size() < Length)
        text += Pieces[pick(Random)];
  return text;
}

const char *const Sets[] = { NULL, "ISO-8859-15" };

std::string Printable(const std::string &S)
{
  return ::testing::PrintToString(S.size() > 80 ? "..." + S.substr(S.size() - 80) : S);
}

class Equivalence : public ::testing::Test {
protected:
  void SetUp() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  void TearDown() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  testutil::LogCapture capture{0};
  };

using fields::StripInPlace;
using fields::Stored;
using fields::tField;

TEST_F(Equivalence, EveryFieldStoresWhatTheRulesSay)
{
  std::mt19937 random(13);
  for (const char *set : Sets) {
      cCharSetConv::SetSystemCharacterTable(set);
      for (const tField &f : fields::All) {
          for (const tAlphabet &a : Alphabets) {
              // Every length up to three blocks, then texts ending around
              // the room; each with and without the parser's cut.
              std::vector<size_t> lengths;
              for (size_t length = 0; length <= 100; length++)
                  lengths.push_back(length);
              for (size_t length = f.room - 20; length <= f.room + 8; length++)
                  lengths.push_back(length);
              for (size_t length : lengths) {
                  std::string raw = RandomText(random, a.pieces, length);
                  bool cut = length % 3 == 0;
                  ASSERT_EQ(Stored(f, raw, cut), oracle::Field(raw, f.room, f.markup, f.oneLine, cut, set))
                      << f.name << ", " << (set ? set : "UTF-8") << ", " << a.what << (cut ? ", cut" : "") << ": " << Printable(raw);
                  }
              }
          }
      }
}

// Long texts of plain words with the odd markup: the room cuts them after
// long runs the fast skip takes.
TEST_F(Equivalence, LongTextsAtTheRoom)
{
  std::mt19937 random(5);
  const tPieces words = { "Regierung ", "Stra\xC3\x9F" "e ", "und ", "<b>x</b> ", "&amp; ", "\xE2\x80\x9E" "Zitat\xE2\x80\x9C ",
                          "<p>", "</p>\n", "\xE2\x80\xA6 " };
  for (const char *set : Sets) {
      cCharSetConv::SetSystemCharacterTable(set);
      for (const tField &f : fields::All) {
          for (int n = 0; n < 30; n++) {
              std::string raw = RandomText(random, words, f.room - 200 + size_t(n) * 17);
              ASSERT_EQ(Stored(f, raw, false), oracle::Field(raw, f.room, f.markup, f.oneLine, false, set))
                  << f.name << ", " << (set ? set : "UTF-8") << ": " << Printable(raw);
              }
          }
      }
}

TEST_F(Equivalence, StriphtmlGivesWhatTheRulesSay)
{
  std::mt19937 random(7);
  for (const tAlphabet &a : Alphabets) {
      for (int n = 0; n < 1500; n++) {
          std::string in = RandomText(random, a.pieces, size_t(n % 70));
          for (bool oneLine : { false, true })
              ASSERT_EQ(StripInPlace(in, oneLine), oracle::Strip(in, oneLine)) << a.what << (oneLine ? ", one line" : "") << ": " << Printable(in);
          }
      }
}

// --- The block classifiers ---------------------------------------------------------------

// Each kernel this build has beside the scalar twins: the one text/blocks.h
// chose (SSE2 on x86-64, NEON on AArch64) and the portable one, which
// builds everywhere; on a target without SIMD the two are one, listed once.
struct tKernel {
  const char *name;
  unsigned (*textStops16)(const unsigned char *, bool, bool);
  uint32_t (*textStops32)(const unsigned char *, bool, bool);
  unsigned (*tagStops16)(const unsigned char *, unsigned char, unsigned &);
  const unsigned char *(*findByte)(const unsigned char *, const unsigned char *, unsigned char);
  };

const std::vector<tKernel> Kernels = [] {
  std::vector<tKernel> k = { { blocks::Name, blocks::TextStops16, blocks::TextStops32, blocks::TagStops16, blocks::FindByte } };
  if (strcmp(blocks::Name, portableblocks::Name) != 0)
     k.push_back({ portableblocks::Name, portableblocks::TextStops16, portableblocks::TextStops32, portableblocks::TagStops16,
                   portableblocks::FindByte });
  return k;
  }();

std::string Bytes(const unsigned char *P, size_t N)
{
  return ::testing::PrintToString(std::string((const char *)P, N));
}

// Both classifiers of a block of 32 bytes, and of each of its halves,
// against the twins, with and without markup and letters.
void ExpectTextStopsAgree(const tKernel &K, const unsigned char *Block)
{
  for (bool markup : { false, true }) {
      for (bool letters : { false, true }) {
          const char *flags = markup ? (letters ? " markup letters" : " markup") : (letters ? " letters" : "");
          for (unsigned half : { 0, 16 })
              ASSERT_EQ(K.textStops16(Block + half, markup, letters), scalarblocks::TextStops16(Block + half, markup, letters))
                  << K.name << Bytes(Block + half, 16) << flags;
          // the pair of blocks read as one: letters and spaces across their seam
          ASSERT_EQ(K.textStops32(Block, markup, letters), scalarblocks::TextStops32(Block, markup, letters))
              << K.name << Bytes(Block, 32) << flags;
          }
      }
}

// Blocks of the bytes the classifier tells apart: spaces next to plain
// bytes and to each other, the ends of the printable range, '<' and '&',
// whole two-byte letters at the edges of their range and cut off by the
// block's end, and high bytes that are none.
TEST_F(Equivalence, EveryTextKernelAgreesWithItsScalarTwinOnMixedBlocks)
{
  const char *const pieces[] = { "a", "~", " ", " ", " ", "\x01", "\x21", "\x7E", "\x7F", "<", "&", ">", ";",
                                 "\xC3\xA4", "\xC3\x80", "\xDF\xBF", "\xC3\xA4", "\xD0\xA1" };
  const char *const odd[] = { "\x80", "\xBF", "\xC2\xA0", "\xC2\x85", "\xC3", "\xE0", "\xE2\x80\x9C", "\xFF", "\xC3\xC3" };
  std::mt19937 random(3);
  std::uniform_int_distribution<size_t> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1), pickOdd(0, sizeof(odd) / sizeof(odd[0]) - 1);
  std::uniform_int_distribution<int> oneIn(0, 15);
  for (int n = 0; n < 40000; n++) {
      std::string text;
      while (text.size() < 32)
            text += oneIn(random) ? pieces[pick(random)] : odd[pickOdd(random)];
      unsigned char block[32];
      memcpy(block, text.data(), 32);
      for (const tKernel &k : Kernels)
          ASSERT_NO_FATAL_FAILURE(ExpectTextStopsAgree(k, block));
      }
}

// Every byte value at every place of a block, and every lead next to
// every kind of continuation across every seam, among plain text, words,
// letters and spaces: each of a word's eight places, the seam of the two
// halves, the block's last byte.
TEST_F(Equivalence, EveryTextKernelAgreesWithItsScalarTwinOnEveryByteAtEveryPlace)
{
  const char *const backgrounds[] = { "abcdefghijklmnopqrstuvwxyz012345", "ab cd ef gh ij kl mn op qr st u ",
                                      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xD0\xA1\xDF\xBF\xC3\x80\xC3\xA4"
                                      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xD0\xA1\xDF\xBF\xC3\x80\xC3\xA4",
                                      "                                ", "a<b&c d\xC3\xA4" "e\x7F\t\n\x80\xFF" "f ;> g h\xC3\xA4\xC3 i&<\r\xDF" };
  const unsigned char leads[] = { 0xC2, 0xC3, 0xD0, 0xDF, 0xE0 }, continuations[] = { 0x7F, 0x80, 0xA4, 0xBF, 0xC0 };
  for (const tKernel &k : Kernels) {
      for (const char *background : backgrounds) {
          unsigned char block[32];
          ASSERT_EQ(strlen(background), sizeof(block));
          for (unsigned i = 0; i < 32; i++) {
              for (unsigned b = 0; b < 256; b++) {
                  memcpy(block, background, 32);
                  block[i] = (unsigned char)b;
                  ASSERT_NO_FATAL_FAILURE(ExpectTextStopsAgree(k, block));
                  }
              for (unsigned char lead : leads) {
                  for (unsigned char continuation : continuations) {
                      memcpy(block, background, 32);
                      block[i] = lead;
                      if (i + 1 < 32)
                         block[i + 1] = continuation;
                      ASSERT_NO_FATAL_FAILURE(ExpectTextStopsAgree(k, block));
                      }
                  }
              }
          }
      }
}

// Blocks of the bytes a tag's scan tells apart: the tag's end, quotes with
// and without an '=' before them (the byte before the block among them),
// and the letters of the pairs in both cases, next to others.
TEST_F(Equivalence, EveryTagKernelAgreesWithItsScalarTwin)
{
  const char bytes[] = { '>', '"', '\'', '=', 'd', 'D', 'y', 'Y', 'l', 'L', 'a', ' ', '\x84', '\xE4', '\xCC' };
  auto expectAgree = [](const tKernel &k, const unsigned char *block) {  // block[0] the byte before
    unsigned pairs = 0, scalarPairs = 0;
    unsigned stops = k.tagStops16(block + 1, block[0], pairs);
    ASSERT_EQ(stops, scalarblocks::TagStops16(block + 1, block[0], scalarPairs)) << k.name << Bytes(block, 17);
    ASSERT_EQ(pairs, scalarPairs) << k.name << Bytes(block, 17);
    };
  std::mt19937 random(4);
  std::uniform_int_distribution<size_t> pick(0, sizeof(bytes) - 1);
  for (int n = 0; n < 40000; n++) {
      unsigned char block[17];
      for (unsigned char &b : block)
          b = (unsigned char)bytes[pick(random)];
      for (const tKernel &k : Kernels)
          ASSERT_NO_FATAL_FAILURE(expectAgree(k, block));
      }
  // Every byte value at every place, the byte before the block among
  // them, in a tag's attributes and in runs of the letters of the pairs.
  const char *const backgrounds[] = { " href=\"x\" a='y' ", "ddyllDdYLl=d=y=l", "================" };
  for (const tKernel &k : Kernels) {
      for (const char *background : backgrounds) {
          unsigned char block[17];
          ASSERT_EQ(strlen(background), 16u);
          for (unsigned i = 0; i < 17; i++) {
              for (unsigned b = 0; b < 256; b++) {
                  memcpy(block, background, 16);
                  block[16] = (unsigned char)background[0];
                  block[i] = (unsigned char)b;
                  ASSERT_NO_FATAL_FAILURE(expectAgree(k, block));
                  }
              }
          }
      }
}

// The byte search over every length up to past two of the widest steps,
// the byte at every place or nowhere, among bytes that differ from it by
// one bit; each text in a buffer of its own length, so a read past the
// end is the sanitizers' to catch, and the byte right after the end.
TEST_F(Equivalence, EveryByteSearchAgreesWithItsScalarTwin)
{
  for (const tKernel &k : Kernels) {
      for (unsigned char c : { (unsigned char)'"', (unsigned char)'\'', (unsigned char)0x00, (unsigned char)0xFF }) {
          const unsigned char decoys[] = { (unsigned char)(c ^ 0x80), (unsigned char)(c ^ 0x01), (unsigned char)(c ^ 0x7F) };
          for (size_t length = 0; length <= 40; length++) {
              for (size_t at = 0; at <= length; at++) {  // at == length: not in the text
                  std::vector<unsigned char> text(length + 1);
                  for (size_t i = 0; i < text.size(); i++)
                      text[i] = decoys[i % 3];
                  text[at] = c;  // at == length: the byte after the end
                  const unsigned char *end = text.data() + length;
                  std::unique_ptr<unsigned char[]> exact(new unsigned char[length]);
                  memcpy(exact.get(), text.data(), length);
                  const unsigned char *p = exact.get(), *e = p + length;
                  ASSERT_EQ(k.findByte(p, e, c), scalarblocks::FindByte(p, e, c))
                      << k.name << " length " << length << ", at " << at << ", byte " << unsigned(c);
                  ASSERT_EQ(k.findByte(text.data(), end, c), at < length ? text.data() + at : NULL)
                      << k.name << " length " << length << ", at " << at << ", byte " << unsigned(c);
                  // a second one after the first doesn't move it
                  if (at + 1 < length) {
                     exact[at + 1] = c;
                     ASSERT_EQ(k.findByte(p, e, c), p + at) << k.name << " length " << length << ", at " << at;
                     }
                  }
              }
          }
      }
}

} // namespace
