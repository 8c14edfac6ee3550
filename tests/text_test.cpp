// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: charsetconv, htmlcharconv and striphtml.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/own/hoststate.h"
#include "support/testutil.h"
#include <vdr/tools.h>
#include "text/reference.h"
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

// striphtml as the plugin calls it; the reference path must give the same.
std::string Strip(const std::string &In)
{
  std::vector<char> buf(In.begin(), In.end());
  buf.push_back(0);
  std::vector<char> plain = buf;
  char *result = striphtml(buf.data());
  EXPECT_EQ(result, buf.data());
  EXPECT_EQ(reference::striphtml(plain.data()), plain.data());
  EXPECT_STREQ(plain.data(), result) << "the reference path on '" << In << "'";
  return result;
}

typedef std::vector<std::pair<std::string, std::string>> tRows;

// htmlcharconv as the plugin calls it; the reference path must give the same.
std::string Convert(const std::string &In, const tRows &Rows)
{
  std::vector<tHtmlReplace> table;
  for (const auto &row : Rows)
      table.push_back(tHtmlReplace{ row.first.c_str(), row.second.c_str() });
  std::vector<char> buf(In.begin(), In.end());
  buf.push_back(0);
  std::vector<char> plain = buf;
  char *result = htmlcharconv(buf.data(), table.data(), (unsigned int)table.size());
  EXPECT_EQ(result, buf.data());
  EXPECT_EQ(reference::htmlcharconv(plain.data(), table.data(), (unsigned int)table.size()), plain.data());
  EXPECT_STREQ(plain.data(), result) << "the reference path on '" << In << "'";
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

// Replacement searches from the start again after each replacement, so a
// key re-formed by a replacement is replaced too, wherever it forms.
TEST_F(TextTools, HtmlcharconvSearchesFromTheStartAgain)
{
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
  const std::string line = "Deverezu: htmlcharconv(): cannot reallocate string";
  EXPECT_EQ(Errors(), (std::vector<std::string>{ line, line })) << "once as called, once on the reference path";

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
