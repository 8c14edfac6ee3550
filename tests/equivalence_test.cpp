// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The fast path gives what the reference path gives: every setter,
// striphtml and htmlcharconv, in a UTF-8 and an ISO-8859-15 system, on texts
// made of pieces that stress each step, at every length around the eight-
// and sixteen-byte blocks and around the fields' rooms.
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "feed/item.h"
#include <vdr/tools.h>
#include "support/testutil.h"
#include "text/blocks.h"
#include "text/clean.h"
#include "text/entities.h"
#include "text/reference.h"
#include "text/tags.h"
#include "text/tools.h"

namespace {

typedef std::vector<std::string> tPieces;

// The piece alphabets: tags and paragraphs, references, letters and broken
// sequences, white space and control bytes.
struct tAlphabet {
  const char *what;
  tPieces pieces;
};

const tAlphabet &Alphabet(size_t I);
const size_t Alphabets = 4;

const tAlphabet &Alphabet(size_t I)
{
  static const tAlphabet alphabets[Alphabets] = {
    { "tags", { "<", ">", "a", "bc", " ", "<p>", "<b>", "</b>", "<p", "p>", "p", std::string(20, '<'), std::string(20, '>'),
                std::string(23, 'x'), "=?", "\xBC\xBE\xBD" } },
    { "references", { "&", "amp;", "lt;", "gt;", "auml;", "#38;", "#039;", "#8364;", "#822", "euro;", "a", ";", "<", " ", "<p>" } },
    { "letters", { "a", "Z", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x80\x9C", "\xF4\x90\x80\x80",
                   "\xF8\x88\x80\x80\x80", "\xC0\x80", "\xED\xA0\x80", "\x80", "\xFF", "\xC3", "\xE2\x82", "abcdefghij" } },
    { "white space", { "a", "~", " ", "  ", "\t", "\n", "\r\n", "\v", "\f", " \t\n ", "\x01", "\x1F", "\x01 ", "\x7F",
                       "\xC3\xA4", "&nbsp;", "<p>" } },
    };
  return alphabets[I];
}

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

class Equivalence : public ::testing::Test {
 protected:
  void SetUp() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  void TearDown() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  testutil::LogCapture capture{0};
};

std::string Printable(const std::string &S)
{
  return ::testing::PrintToString(S.size() > 60 ? "..." + S.substr(S.size() - 60) : S);
}

// --- The setters ------------------------------------------------------------------

std::string FastClean(const std::string &Raw, size_t Room, bool Strip)
{
  size_t n;
  const char *text = fast::CleanText(Raw.c_str(), Room, Strip, n);
  EXPECT_EQ(n, strlen(text));
  return text;
}

std::string ReferenceClean(const std::string &Raw, size_t Room, bool Strip)
{
  size_t n;
  const char *text = reference::CleanText(Raw.c_str(), Room, Strip, n);
  EXPECT_EQ(n, strlen(text));
  return text;
}

TEST_F(Equivalence, EverySetterStoresTheReferenceText)
{
  struct tField {
    const char *name;
    size_t room;
    bool strip;
  };
  const tField fields[] = {
    { "date", cItem::DateRoom, false }, { "title", cItem::TitleRoom, true },
    { "link", cItem::LinkRoom, false }, { "description", cItem::DescriptionRoom, true },
    };
  std::mt19937 random(13);
  for (const char *set : Sets) {
      cCharSetConv::SetSystemCharacterTable(set);
      for (const tField &f : fields) {
          for (size_t a = 0; a < Alphabets; a++) {
              const tPieces &pieces = Alphabet(a).pieces;
              // Every length up to three blocks, then texts ending around the room.
              for (size_t length = 0; length <= 50; length++) {
                  std::string raw = RandomText(random, pieces, length);
                  ASSERT_EQ(FastClean(raw, f.room, f.strip), ReferenceClean(raw, f.room, f.strip))
                      << f.name << ", " << (set ? set : "UTF-8") << ", " << Alphabet(a).what << ": " << Printable(raw);
                  }
              for (size_t length = f.room - 20; length <= f.room + 4; length++) {
                  std::string raw = RandomText(random, pieces, length);
                  ASSERT_EQ(FastClean(raw, f.room, f.strip), ReferenceClean(raw, f.room, f.strip))
                      << f.name << ", " << (set ? set : "UTF-8") << ", " << Alphabet(a).what << ", near the room: " << Printable(raw);
                  }
              }
          }
      }
}

// The reference path compacts with the host's compactspace; in our own host
// layer that is a tuned one, so it is held here to the host's plain reading:
// skip bytes up to 0x20 at the start, strip isspace bytes at the end, and
// cut each run of bytes up to 0x20 inside to its first byte.
std::string PlainCompact(std::string S)
{
  auto skip = [&](size_t P) {
    while (P < S.size() && (unsigned char)S[P] <= ' ')
        P++;
    return P;
    };
  size_t end = S.size();
  while (end > 0 && isspace((unsigned char)S[end - 1]))
      end--;
  S.resize(end);
  S.erase(0, skip(0));
  for (size_t p = 0; p < S.size(); p++) {
      size_t q = (unsigned char)S[p] > ' ' ? p : skip(p);
      if (q - p > 1)
         S.erase(p + 1, q - p - 1);
      }
  return S;
}

TEST_F(Equivalence, CompactspaceGivesThePlainReading)
{
  std::mt19937 random(21);
  for (size_t a = 0; a < Alphabets; a++) {
      for (int n = 0; n < 2000; n++) {
          std::string in = RandomText(random, Alphabet(a).pieces, size_t(n % 40));
          std::vector<char> buffer(in.begin(), in.end());
          buffer.push_back(0);
          ASSERT_EQ(std::string(compactspace(buffer.data())), PlainCompact(in)) << Alphabet(a).what << ": " << Printable(in);
          }
      }
}

// --- striphtml and htmlcharconv --------------------------------------------------------

std::string Apply(char *(*Function)(char *), const std::string &In)
{
  std::vector<char> buffer(In.begin(), In.end());
  buffer.push_back(0);
  return Function(buffer.data());
}

std::string FastStrip(const std::string &In)
{
  std::vector<char> buffer(In.begin(), In.end());
  buffer.push_back(0);
  EXPECT_TRUE(fast::striphtml(buffer.data())) << "the built-in tables take the fast path";
  return buffer.data();
}

TEST_F(Equivalence, StriphtmlGivesTheReferenceText)
{
  std::mt19937 random(7);
  for (const char *set : Sets) {
      cCharSetConv::SetSystemCharacterTable(set);
      for (size_t a = 0; a < Alphabets; a++) {
          for (int n = 0; n < 600; n++) {
              std::string in = RandomText(random, Alphabet(a).pieces, size_t(n % 60));
              ASSERT_EQ(FastStrip(in), Apply(reference::striphtml, in))
                  << (set ? set : "UTF-8") << ", " << Alphabet(a).what << ": " << Printable(in);
              }
          }
      }
}

typedef std::vector<std::pair<std::string, std::string>> tRows;

// htmlcharconv as the plugin calls it, and on the reference path.
std::string Convert(const std::string &In, const tRows &Rows, bool Reference)
{
  std::vector<tHtmlReplace> table;
  for (const auto &row : Rows)
      table.push_back(tHtmlReplace{ row.first.c_str(), row.second.c_str() });
  std::vector<char> buffer(In.begin(), In.end());
  buffer.push_back(0);
  if (Reference)
     reference::htmlcharconv(buffer.data(), table.data(), (unsigned int)table.size());
  else
     htmlcharconv(buffer.data(), table.data(), (unsigned int)table.size());
  return buffer.data();
}

tRows Rows(const tHtmlReplace *Table, unsigned int Count)
{
  tRows rows;
  for (unsigned int i = 0; i < Count; i++)
      rows.emplace_back(Table[i].key, Table[i].value);
  return rows;
}

// Tables the one pass takes (one first byte that stands nowhere else in the
// keys, values that can't form a key) and tables it must leave alone.
TEST_F(Equivalence, HtmlcharconvGivesTheReferenceText)
{
  struct tCase {
    const char *what;
    tRows rows;
    tPieces pieces;
  };
  const tRows entities = Rows(EntityTable, EntityTableRows);
  const tCase cases[] = {
    { "the entity table", entities,
      { "&", "amp;", "lt;", "gt;", "auml;", "#38;", "#039;", "#8364;", "a", "m", "p", ";", "<", " " } },
    { "the entity table, numeric keys sharing their first bytes", entities,
      { "&", "#", "2", "8", "1", "3", "6", "4", "22", "82", ";", "#82", "#822" } },
    { "the paragraph table", Rows(ParagraphTable, ParagraphTableRows), { "<", "p", ">", "<p>", "P", " " } },
    { "prefix keys, a repeated key, values that are the first byte",
      { { "&a;", "&" }, { "&a", "x" }, { "&ab;", "y" }, { "&a;", "z" }, { "&b", "&" } }, { "&", "a", ";", "b" } },
    { "the same rows the other way round",
      { { "&b", "&" }, { "&a;", "z" }, { "&ab;", "y" }, { "&a", "x" }, { "&a;", "&" } }, { "&", "a", ";", "b" } },
    { "keys past eight bytes",
      { { "&abcdefgh;", "1" }, { "&abcdefghij", "&" }, { "&abcdefgh", "4" }, { "&abcdefg", "3" } },
      { "&", "abcdefg", "h", ";", "ij", "a" } },
    // Tables the one pass can't take: keys re-forming across a replacement.
    { "aab -> a", { { "aab", "a" } }, { "a", "b" } },
    { "amp rows", { { "&amp;", "&" }, { "&lt;", "<" } }, { "&", "amp;", "lt;", "a", ";" } },
    { "first byte inside a key", { { "&a&b", "&" }, { "&b&", "a" } }, { "&", "a", "b" } },
    };
  std::mt19937 random(20240601);
  for (const tCase &c : cases) {
      for (int n = 0; n < 1500; n++) {
          std::string in = RandomText(random, c.pieces, size_t(n % 48));
          ASSERT_EQ(Convert(in, c.rows, false), Convert(in, c.rows, true)) << c.what << ": " << Printable(in);
          }
      }
}

// Random tables of keys opening with "&": the one pass must give the
// reference text whenever it takes a table, and leave the text alone when
// it doesn't.
TEST_F(Equivalence, HtmlcharconvOnRandomTables)
{
  const std::string bytes = "&ab;#1";
  std::mt19937 random(99);
  std::uniform_int_distribution<size_t> byte(0, bytes.size() - 1), rowCount(1, 6), keyLength(2, 10);
  int taken = 0;
  for (int t = 0; t < 400; t++) {
      tRows rows;
      for (size_t r = rowCount(random); r > 0; r--) {
          std::string key = "&";
          for (size_t i = keyLength(random); i > 1; i--)
              key += bytes[1 + byte(random) % (bytes.size() - 1)];
          // Mostly values the one pass allows (shorter, of bytes no key
          // holds, or the first byte alone); now and then one it refuses
          // (empty, or holding a key's byte).
          std::uniform_int_distribution<int> kind(0, 9);
          std::uniform_int_distribution<size_t> valueLength(1, key.size() - 1);
          int k = kind(random);
          std::string value;
          if (k == 1)
             value = "&";
          else if (k != 0) {
             for (size_t i = valueLength(random); i > 0; i--)
                 value += "xyz"[byte(random) % 3];
             if (k == 2)
                value[0] = 'a';
             }
          rows.emplace_back(key, value);
          }
      std::vector<tHtmlReplace> table;
      for (const auto &row : rows)
          table.push_back(tHtmlReplace{ row.first.c_str(), row.second.c_str() });
      fast::tPreparedTable prepared;
      fast::Prepare(prepared, table.data(), (unsigned int)table.size());
      taken += prepared.separable;
      tPieces pieces = { "&", "a", "b", ";", "#", "1", "x" };
      for (const auto &row : rows)
          pieces.push_back(row.first);
      for (int n = 0; n < 40; n++) {
          std::string in = RandomText(random, pieces, size_t(n));
          std::vector<char> buffer(in.begin(), in.end());
          buffer.push_back(0);
          bool took = fast::htmlcharconv(buffer.data(), table.data(), (unsigned int)table.size());
          ASSERT_EQ(took, prepared.separable);
          ASSERT_EQ(std::string(buffer.data()), took ? Convert(in, rows, true) : in) << "table " << t << ": " << Printable(in);
          }
      }
  EXPECT_GT(taken, 40) << "too few random tables took the one pass to test it";
  EXPECT_LT(taken, 360) << "too few random tables were refused to test that";
}

// --- The block classifiers ---------------------------------------------------------------

#if defined(__SSE2__)
// Blocks of the bytes each classifier tells apart: white space, brackets
// and their neighbours, and mostly whole two-byte letters (at the edges of
// their ranges, and cut off by the block's end), now and then a byte that
// isn't one.
TEST_F(Equivalence, SseBlockClassifiersAgreeWithTheirScalarTwins)
{
  const char *const pieces[] = { "a", "~", " ", "\x01", "\x1F", "!", "<", ">", "=", "?", "\x7F",
                                 "\xC2\x80", "\xDF\xBF", "\xC3\xA4", "\xC2\xBF", "\xDF\x80" };
  const char *const odd[] = { "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\xA0\x80", "\xEF", "\xF4", "\xFF", "\xC2\xC0" };
  std::mt19937 random(3);
  std::uniform_int_distribution<size_t> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1), pickOdd(0, sizeof(odd) / sizeof(odd[0]) - 1);
  std::uniform_int_distribution<int> oneIn(0, 15);
  for (int n = 0; n < 20000; n++) {
      std::string text;
      while (text.size() < 16)
          text += oneIn(random) ? pieces[pick(random)] : odd[pickOdd(random)];
      unsigned char block[16];
      memcpy(block, text.data(), 16);
      for (unsigned before = 0; before < 2; before++) {
          unsigned spaceSse = 0, spaceScalar = 0;
          unsigned stopSse = sse2blocks::CompactStops16(block, before, spaceSse);
          unsigned stopScalar = scalarblocks::CompactStops16(block, before, spaceScalar);
          ASSERT_EQ(stopSse, stopScalar) << ::testing::PrintToString(std::string((char *)block, 16));
          ASSERT_EQ(spaceSse, spaceScalar);
          }
      ASSERT_EQ(sse2blocks::Brackets16((const char *)block), scalarblocks::Brackets16((const char *)block));
      }
}
#endif

}  // namespace
