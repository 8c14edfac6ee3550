// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: charsetconv, htmlcharconv and striphtml.
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/own/hoststate.h"
#include "support/testutil.h"
#include "host/tools.h"
#include "text/tools.h"

namespace {

class TextTools : public ::testing::Test {
 protected:
  void SetUp() override
  {
    cCharSetConv::SetSystemCharacterTable(NULL);
  }
  void TearDown() override
  {
    cCharSetConv::SetSystemCharacterTable(NULL);
  }
  std::vector<std::string> Errors() const
  {
    return capture.Texts(LOG_ERR);
  }
  testutil::LogCapture capture{3};
  std::vector<hoststate::LogLine> &log = capture.Lines;
};

std::string Strip(const std::string &In)
{
  std::vector<char> buf(In.begin(), In.end());
  buf.push_back(0);
  char *result = striphtml(buf.data());
  EXPECT_EQ(result, buf.data());
  return result;
}

typedef std::vector<std::pair<std::string, std::string>> tRows;

// The plain reading of the replacement rule: after every replacement the
// search starts again at the start of the text.
std::string RestartFromStart(std::string Text, const tRows &Rows)
{
  for (const auto &row : Rows) {
      size_t pos;
      while ((pos = Text.find(row.first)) != std::string::npos) {
            if (row.second.size() > row.first.size())
               return Text;
            Text.replace(pos, row.first.size(), row.second);
            }
      }
  return Text;
}

std::string Convert(const std::string &In, const tRows &Rows)
{
  std::vector<tHtmlReplace> table;
  for (const auto &row : Rows)
      table.push_back(tHtmlReplace{ row.first.c_str(), row.second.c_str() });
  std::vector<char> buf(In.begin(), In.end());
  buf.push_back(0);
  char *result = htmlcharconv(buf.data(), table.data(), (unsigned int)table.size());
  EXPECT_EQ(result, buf.data());
  return result;
}

TEST_F(TextTools, StriphtmlRemovesTagsAndDecodesReferences)
{
  struct Case {
    const char *what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
    { "word between tags", "<b>word</b>", "word" },
    { "paragraphs start lines", "<p>one</p><p>two</p>", "\none\ntwo" },
    { "capital paragraph tag is only a tag", "<P>x</P>", "x" },
    { "paragraph tag with attributes is only a tag", "<p class=\"a\">x", "x" },
    { "lone > dropped, spaces stay", "a > b", "a  b" },
    { "lone < drops the rest", "a <b c", "a " },
    { "counter at -1 after a lone >", "x > y <b>z</b>", "x  y bz/b" },
    { "127 < still drop", std::string(127, '<') + "abc", "" },
    { "128 < wrap to -128", std::string(128, '<') + "abc", "abc" },
    { "> after the wrap gives 127", std::string(128, '<') + ">abc", "" },
    { "&amp;amp; decodes twice", "&amp;amp;", "&" },
    { "&amp;lt; decodes twice", "&amp;lt;", "<" },
    { "&amp;auml; row comes too early", "&amp;auml;", "&auml;" },
    { "&amp;#8364; row comes later", "&amp;#8364;", "\xE2\x82\xAC" },
    { "&#38;amp; decodes twice", "&#38;amp;", "&" },
    { "escaped markup survives", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>" },
    { "apostrophe with leading zero", "it&#039;s", "it's" },
    { "apostrophe without leading zero", "it&#39;s", "it&#39;s" },
    { "hex, other case, unknown names", "&#xE4; &AUML; &Auml; &aring;", "&#xE4; &AUML; \xC3\x84 &aring;" },
    { "umlaut shrinks by 4", "x&auml;y", "x\xC3\xA4y" },
    { "euro is three bytes", "&#8364;5", "\xE2\x82\xAC" "5" },
    { "quotes and spaces", "&quot;Hi&#8222; &nbsp;x&#160;", "\"Hi\"  x " },
    { "dashes and brackets", "a&ndash;b&#8211;c &#91;&#40;&#58;&#41;&#93;", "a-b-c [(:)]" },
    { "empty stays empty", "", "" },
    };
  for (const Case &c : cases)
      EXPECT_EQ(Strip(c.in), c.out) << c.what;
}

// The tag loop skips from bracket to bracket; its results must be those of
// the plain reading: one byte at a time, a signed 8-bit nesting counter,
// bytes copied while it is 0 or negative, the brackets themselves never.
TEST_F(TextTools, StriphtmlTagLoopMatchesByteByByte)
{
  auto byteByByte = [](const std::string &In) {
    std::string text = RestartFromStart(In, { { "<p>", "\n" } });
    std::string out;
    signed char depth = 0;
    for (char c : text) {
        if (c == '<')
           depth = (signed char)(depth + 1);
        else if (c == '>')
           depth = (signed char)(depth - 1);
        else if (depth <= 0)
           out += c;
        }
    return out;
    };
  // "<p" and "p>" form paragraph tags with their neighbours: inside tags,
  // after a lone ">", and as "<<p>" or "<p>>". Runs without brackets long
  // enough for the wide searches, and the bytes next to the brackets'
  // codes ("=", "?", and with the high bit set), which are none.
  const std::string pieces[] = { "<", ">", "a", "bc", " ", "<p>", "<b>", "</b>", "<p", "p>", "p", std::string(64, '<'), std::string(64, '>'),
                                 std::string(23, 'x'), "=?", "\xBC\xBE\xBD" };
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1);
  std::uniform_int_distribution<int> length(0, 30);
  for (int n = 0; n < 3000; n++) {
      std::string in;
      for (int i = length(random); i > 0; i--)
          in += pieces[pick(random)];
      ASSERT_EQ(Strip(in), byteByByte(in)) << "'" << in << "'";
      }
}

TEST_F(TextTools, NullTextOrTableGivesNull)
{
  char text[] = "&amp;";
  EXPECT_EQ(striphtml(NULL), nullptr);
  EXPECT_EQ(htmlcharconv(NULL, EntityTable, EntityTableRows), nullptr);
  EXPECT_EQ(htmlcharconv(text, NULL, 1), nullptr);
  EXPECT_STREQ(text, "&amp;");
  char empty[] = "";
  EXPECT_EQ(htmlcharconv(empty, EntityTable, EntityTableRows), empty);
  EXPECT_STREQ(empty, "");
}

// Keys that re-form across a replacement exercise the resumed search: its
// results must be exactly those of searching from the start each time.
TEST_F(TextTools, HtmlcharconvMatchesRestartFromStart)
{
  struct Case {
    const char *what;
    tRows rows;
    std::vector<std::string> pieces;  // texts are random strings of these
  };
  tRows entities;
  for (unsigned int i = 0; i < EntityTableRows; i++)
      entities.emplace_back(EntityTable[i].key, EntityTable[i].value);
  const Case cases[] = {
    { "ab -> b", { { "ab", "b" } }, { "a", "b" } },
    { "aab -> a", { { "aab", "a" } }, { "a", "b" } },
    { "aba -> b", { { "aba", "b" } }, { "a", "b" } },
    { "abab -> ab", { { "abab", "ab" } }, { "a", "b" } },
    { "aa -> a, then ba -> ", { { "aa", "a" }, { "ba", "" } }, { "a", "b" } },
    { "xyb -> ba, re-formed wholly in front", { { "xyb", "ba" } }, { "x", "y", "b", "a" } },
    { "same length ab -> ba", { { "ab", "ba" } }, { "a", "b", "c" } },
    { "amp rows", { { "&amp;", "&" }, { "&lt;", "<" } }, { "&", "amp;", "lt;", "a", ";" } },
    // Three-byte keys use the opening filter: a replacement that forms an
    // opening the text lacked before must still let the later row match.
    { "empty value joins an opening", { { "xxy", "" }, { "abc", "Z" } }, { "a", "b", "c", "xxy", "x" } },
    { "value holds a key's third byte", { { "qqq", "c" }, { "abc", "Z" } }, { "a", "b", "qqq", "q" } },
    { "value holds a key's second byte", { { "qqq", "b" }, { "abc", "Z" } }, { "a", "c", "qqq", "q" } },
    { "value is a key's first byte", { { "qqq", "a" }, { "abc", "Z" } }, { "b", "c", "qqq", "q" } },
    { "value outside every opening", { { "qqq", "-" }, { "abc", "Z" }, { "a-c", "Y" } }, { "a", "b", "c", "qqq", "-" } },
    // Places are found among the recorded openings, chained by their first
    // three or four bytes: keys sharing a chain, several first bytes, a key
    // holding its own first byte, keys cut off by the end of the text.
    { "four-byte keys sharing an opening", { { "&#22;", "1" }, { "&#2;", "2" }, { "&#22", "3" } },
      { "&", "#", "2", ";" } },
    { "several first bytes", { { "abcd", "x" }, { "bcda", "b" }, { "cdab", "" } }, { "a", "b", "c", "d", "x" } },
    { "first byte inside the key", { { "&a&b", "&" }, { "&b&", "a" } }, { "&", "a", "b" } },
    // Tables whose rows can't form each other's keys go in one pass: each
    // opening takes the first matching row, again while the value is "&".
    { "one pass: prefix keys, a repeated key, values \"&\"",
      { { "&a;", "&" }, { "&a", "x" }, { "&ab;", "y" }, { "&a;", "z" }, { "&b", "&" } }, { "&", "a", ";", "b" } },
    { "one pass: the same rows the other way round",
      { { "&b", "&" }, { "&a;", "z" }, { "&ab;", "y" }, { "&a", "x" }, { "&a;", "&" } }, { "&", "a", ";", "b" } },
    { "the entity table", entities,
      { "&", "amp;", "lt;", "gt;", "auml;", "#38;", "#039;", "#8364;", "a", "m", "p", ";", "<", " " } },
    // The one pass picks rows by the bytes after "&" and compares eight
    // bytes at once: numeric keys sharing their first bytes, keys cut off by
    // the end of the text, keys longer than eight bytes.
    { "the entity table, numeric keys", entities,
      { "&", "#", "2", "8", "1", "3", "6", "4", "22", "82", ";", "#82", "#822" } },
    { "one pass: keys past eight bytes",
      { { "&abcdefgh;", "1" }, { "&abcdefghij", "&" }, { "&abcdefgh", "4" }, { "&abcdefg", "3" } },
      { "&", "abcdefg", "h", ";", "ij", "a" } },
    };
  std::mt19937 random(20240601);
  for (const Case &c : cases) {
      std::uniform_int_distribution<size_t> pick(0, c.pieces.size() - 1);
      std::uniform_int_distribution<int> length(0, 40);
      for (int n = 0; n < 3000; n++) {
          std::string in;
          for (int i = length(random); i > 0; i--)
              in += c.pieces[pick(random)];
          ASSERT_EQ(Convert(in, c.rows), RestartFromStart(in, c.rows)) << c.what << ": '" << in << "'";
          }
      }
  // A few by hand, so the reference itself is checked.
  EXPECT_EQ(Convert("aaab", { { "ab", "b" } }), "b");
  EXPECT_EQ(Convert("aaabb", { { "aab", "a" } }), "a");
  EXPECT_EQ(Convert("xababab", { { "abab", "ab" } }), "xab");
  EXPECT_EQ(Convert("xyxybz", { { "xyb", "ba" } }), "baaz");
  EXPECT_EQ(Convert("&amp;amp;amp;lt;", { { "&amp;", "&" }, { "&lt;", "<" } }), "<");
}

TEST_F(TextTools, LongerValueStopsWithTheLog)
{
  // Rows before the long one apply; it and the rows after it don't.
  const tRows rows = { { "x", "y" }, { "ab", "abc" }, { "c", "d" } };
  EXPECT_EQ(Convert("x ab c x", rows), "y ab c y");
  EXPECT_EQ(Errors(), std::vector<std::string>{ "Deverezu: htmlcharconv(): cannot reallocate string" });

  // Without an occurrence the long row is harmless.
  log.clear();
  EXPECT_EQ(Convert("x c", rows), "y d");
  EXPECT_TRUE(log.empty());
}

TEST_F(TextTools, Charsetconv)
{
  struct Case {
    const char *what;
    std::string in;
    int room;
    const char *from;
    const char *to;
    int result;
    std::string written;  // the bytes in front of the untouched rest
  };
  const Case cases[] = {
    { "euro to ISO-8859-15", "\xE2\x82\xAC", 8, "UTF8", "ISO-8859-15", 1, "\xA4" },
    { "umlauts to ISO-8859-15", "Gr\xC3\xBC\xC3\x9F" "e", 8, "UTF8", "ISO-8859-15", 5, "Gr\xFC\xDF" "e" },
    { "full buffer keeps whole characters", "\xC3\xA4\xC3\xB6", 3, "UTF8", "UTF-8", -1, "\xC3\xA4" },
    { "lacking character stops", "a\xE2\x82\xAC" "b", 8, "UTF8", "ISO-8859-1", -1, "a" },
    { "invalid input stops", "a\xFF" "b", 8, "UTF8", "UTF-8", -1, "a" },
    { "incomplete end stops", "ab\xC3", 8, "UTF8", "UTF-8", -1, "ab" },
    { "unknown set writes nothing", "abc", 8, "UTF8", "NO-SUCH-CHARSET", -1, "" },
    };
  for (const Case &c : cases) {
      char out[16];
      memset(out, '#', sizeof(out));
      int result = charsetconv(out, c.room, c.in.data(), int(c.in.size()), c.from, c.to);
      EXPECT_EQ(result, c.result) << c.what;
      EXPECT_EQ(std::string(out, c.written.size()), c.written) << c.what;
      EXPECT_EQ(out[c.written.size()], '#') << c.what << ": not terminated, nothing more written";
      }
  EXPECT_TRUE(log.empty());
}

TEST_F(TextTools, CharsetconvWithoutCharsetNameLogs)
{
  char out[8] = "#######";
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, NULL, "UTF-8"), -1);
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, "UTF8", NULL), -1);
  EXPECT_STREQ(out, "#######");
  const std::string line = "Deverezu: charsetconv(): charset is not valid";
  EXPECT_EQ(Errors(), (std::vector<std::string>{ line, line }));

  log.clear();
  SysLogLevel = 0;
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, NULL, "UTF-8"), -1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
