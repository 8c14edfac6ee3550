// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed item: each setter converts, compacts, cleans and stores its text.
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/item.h"
#include "host/own/hoststate.h"
#include <vdr/tools.h>
#include "support/testutil.h"
#include "text/tools.h"

namespace {

typedef void (cItem::*tSetter)(const char *);
typedef const char *(cItem::*tGetter)(void) const;

struct Field {
  const char *name;
  tSetter set;
  tGetter get;
  size_t room;
  };

const Field Date = { "date", &cItem::SetDate, &cItem::GetDate, cItem::DateRoom };
const Field Title = { "title", &cItem::SetTitle, &cItem::GetTitle, cItem::TitleRoom };
const Field Link = { "link", &cItem::SetLink, &cItem::GetLink, cItem::LinkRoom };
const Field Description = { "description", &cItem::SetDescription, &cItem::GetDescription, cItem::DescriptionRoom };
const Field Fields[] = { Date, Title, Link, Description };

std::string Set(cItem &Item, const Field &F, const std::string &Raw)
{
  (Item.*F.set)(Raw.c_str());
  return (Item.*F.get)();
}

// A raw text given to a field's setter and the text it must store.
struct StoreCase {
  const char *what;
  Field field;
  std::string raw;
  std::string stored;
  };

// Each case on an item of its own.
template <size_t N>
void ExpectStored(const StoreCase (&Cases)[N])
{
  for (const StoreCase &c : Cases) {
      cItem fresh;
      EXPECT_EQ(Set(fresh, c.field, c.raw), c.stored) << c.what;
      }
}

// Sets the system character set for one case; null for UTF-8.
void System(const char *Set)
{
  cCharSetConv::SetSystemCharacterTable(Set);
}

class Item : public ::testing::Test {
protected:
  void SetUp() override
  {
    System(NULL);
  }
  void TearDown() override
  {
    System(NULL);
  }
  testutil::LogCapture capture{2};
  std::vector<hoststate::LogLine> &log = capture.Lines;
  cItem item;
  };

TEST_F(Item, NewAndClearedItemsAreEmpty)
{
  for (const Field &f : Fields)
      EXPECT_STREQ((item.*f.get)(), "") << f.name;
  for (const Field &f : Fields)
      Set(item, f, "some text");
  item.Clear();
  for (const Field &f : Fields)
      EXPECT_STREQ((item.*f.get)(), "") << f.name;
}

TEST_F(Item, SettersCleanTitleAndDescriptionOnly)
{
  const StoreCase cases[] = {
    { "tags around a word", Title, "  Hello  <b>big</b>   world  ", "Hello big world" },
    { "paragraphs are set apart", Description, "<p>one</p>  <p>two</p>", "one\n\ntwo" },
    { "a title on one line", Title, "<p>one</p><p>two</p>", "one two" },
    { "escaped markup shows", Title, "&lt;b&gt; &amp;amp; x", "<b> &amp; x" },
    { "only tags", Title, "<img src=\"x\">", "" },
    { "date keeps tags and references", Date, "  Mon, 01 Jan   2024 <b>10:00</b> &amp; GMT ",
      "Mon, 01 Jan 2024 <b>10:00</b> &amp; GMT" },
    { "link keeps tags and references", Link, "http://example.org/?a=1&amp;b=<2>", "http://example.org/?a=1&amp;b=<2>" },
    { "date and link runs keep their first byte", Link, "\t a\n\n b\t", "a\nb" },
    { "white space before plain text", Title, "\n\n  Plain title", "Plain title" },
    { "white space before a plain link", Link, "\n http://a/b?c=1&d=2", "http://a/b?c=1&d=2" },
    { "UTF-8 letters kept", Title, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" },
    { "invalid input ends the text", Title, "ab\xFF" "cd", "ab" },
    { "invalid input ends a link", Link, "ab\xFF" "cd", "ab" },
    { "a broken letter after a space ends a link", Link, "a\xC3\xA4 \xD8" "cd", "a\xC3\xA4" },
    { "a broken letter after a space ends a title", Title, "a\xC3\xA4 \xD8" "cd", "a\xC3\xA4" },
    { "incomplete end dropped", Description, "ab\xC3", "ab" },
    };
  ExpectStored(cases);
}

// A text the room cuts is cut at a character, trimmed and marked with
// "…" (three bytes), text and mark within the room; date and link are cut
// without a mark.
TEST_F(Item, OverlongTextsEndWithTheMark)
{
  const std::string ae = "\xC3\xA4", euro = "\xE2\x82\xAC", mark = "\xE2\x80\xA6";
  const StoreCase cases[] = {
    { "title filling its room", Title, std::string(2045, 'a') + ae, std::string(2045, 'a') + ae },
    { "title a letter over", Title, std::string(2046, 'a') + ae, std::string(2044, 'a') + mark },
    { "title far over", Title, std::string(3000, 'a'), std::string(2044, 'a') + mark },
    { "plain title over after a space before it", Title, " " + std::string(2048, 'a'), std::string(2044, 'a') + mark },
    { "cut before a whole character", Title, std::string(2043, 'a') + euro + euro, std::string(2043, 'a') + mark },
    { "trailing white space goes before the mark", Title, std::string(2043, 'a') + " " + std::string(10, 'b'),
      std::string(2043, 'a') + mark },
    { "counted after the tags go", Title, "<b>" + std::string(2047, 'a') + "</b>", std::string(2047, 'a') },
    { "description filling its room", Description, std::string(16380, 'a') + euro, std::string(16380, 'a') + euro },
    { "description over", Description, std::string(16381, 'a') + euro + "b", std::string(16380, 'a') + mark },
    { "date cut without a mark", Date, std::string(2046, 'a') + ae + "b", std::string(2046, 'a') },
    { "link cut without a mark", Link, std::string(2047, 'a') + "bc", std::string(2047, 'a') },
    { "far over the working room", Link, std::string(70000, 'a'), std::string(2047, 'a') },
    { "markup far over the working room", Description, "<b>" + std::string(70000, 'a'), std::string(16380, 'a') + mark },
    };
  ExpectStored(cases);
}

TEST_F(Item, SecondCallReplaces)
{
  for (const Field &f : Fields) {
      EXPECT_EQ(Set(item, f, std::string(500, 'x')), std::string(500, 'x')) << f.name;
      EXPECT_EQ(Set(item, f, "short"), "short") << f.name;
      EXPECT_EQ(Set(item, f, ""), "") << f.name;
      EXPECT_EQ(Set(item, f, "again"), "again") << f.name;
      }
}

// In a system set other than UTF-8 a character it lacks becomes its
// stand-in, "?" where none fits, and conversion goes on; the room counts
// bytes of the system set, the mark is "..." where the set lacks "…", and a
// stand-in is never cut.
TEST_F(Item, TheSystemSetsCharacters)
{
  const std::string quote = "\xE2\x80\x9C", tm = "\xE2\x84\xA2";
  struct Case {
    const char *what;
    const char *set;
    Field field;
    std::string raw;
    std::string stored;
    };
  const Case cases[] = {
    { "a stand-in", "ISO-8859-1", Title, "a\xE2\x82\xAC" "b " + quote + "q" + quote, "aEURb \"q\"" },
    { "letters in the set", "ISO-8859-15", Title, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xFC\xDF" "e \xA4" },
    { "date and link take stand-ins too", "ISO-8859-15", Link, "a" + quote + "\xC5\x99", "a\"r" },
    { "invalid input still ends the text", "ISO-8859-15", Title, "a" + quote + "\xFF" "cd", "a\"" },
    { "room counts bytes of the set", "ISO-8859-15", Title, std::string(2045, 'a') + "\xC3\x9F\xC3\x9F", std::string(2045, 'a') + "\xDF\xDF" },
    { "the mark in ISO-8859-15", "ISO-8859-15", Title, std::string(3000, 'a'), std::string(2044, 'a') + "..." },
    { "a stand-in is never cut", "ISO-8859-15", Title, std::string(2042, 'a') + tm + "bbbb", std::string(2042, 'a') + "..." },
    { "a stand-in that fits", "ISO-8859-15", Title, std::string(2043, 'a') + tm, std::string(2043, 'a') + "(TM)" },
    { "a stand-in's own space before the mark goes", "ISO-8859-15", Title, std::string(2039, 'a') + "\xE2\x85\x9C" "bbbb",
      std::string(2039, 'a') + " 3/8..." },
    { "a set that has the ellipsis", "WINDOWS-1252", Title, std::string(3000, 'a'), std::string(2046, 'a') + "\x85" },
    { "a stand-in in a date cut at the room", "ISO-8859-15", Date, std::string(2045, 'a') + tm, std::string(2045, 'a') },
    { "converter can't be opened", "NO-SUCH-CHARSET", Title, "abc", "" },
    // VDR in the C locale: ASCII
    { "a stand-in's letter through its own stand-in", "ANSI_X3.4-1968", Title, "\xC7\x96 \xC7\x85", "u Dz" },
    { "the first alternative the set has", "ANSI_X3.4-1968", Title, "\xC2\xBD \xE2\x80\xB4 \xC2\xB5 \xE2\x84\xA6 \xE2\x82\xBD", "1/2 ''' u Ohm RUB" },
    { "a stand-in that shows nothing", "ISO-8859-15", Title, "e\xCC\x81t\xC3\xA9", "et\xE9" },
    };
  for (const Case &c : cases) {
      System(c.set);
      cItem fresh;
      EXPECT_EQ(Set(fresh, c.field, c.raw), c.stored) << c.what;
      }
}

// Letters from references are stored in the system set too. The rows
// switch sets back and forth, so each switch must give that set's letters.
TEST_F(Item, ReferenceLettersInTheSystemSet)
{
  struct Case {
    const char *set;
    std::string raw;
    std::string stored;
    };
  const Case cases[] = {
    { "ISO-8859-15", "&auml;&Ouml;&szlig; &euro;&#8364;", "\xE4\xD6\xDF \xA4\xA4" },
    { "ISO-8859-15", "&quot;x&quot; &amp;amp; &lt;b&gt;", "\"x\" &amp; <b>" },
    { "ISO-8859-1", "&euro; &auml; &ndash;", "EUR \xE4 -" },
    { NULL, "&auml;&euro;&ndash;", "\xC3\xA4\xE2\x82\xAC\xE2\x80\x93" },
    { "ISO-8859-15", "&euro; &auml;", "\xA4 \xE4" },
    { "NO-SUCH-CHARSET", "&auml;", "" },
    { NULL, "&auml;", "\xC3\xA4" },
    };
  for (const Case &c : cases) {
      System(c.set);
      cItem fresh;
      EXPECT_EQ(Set(fresh, Description, c.raw), c.stored) << (c.set ? c.set : "UTF-8") << ": " << c.raw;
      EXPECT_EQ(Set(fresh, Title, c.raw), c.stored) << (c.set ? c.set : "UTF-8") << ": " << c.raw;
      }
}

// The parser says when it cut a raw text at its collection limit: a title
// or description then ends with the mark, whatever its length; date and
// link don't.
TEST_F(Item, FieldsTheParserCut)
{
  struct Case {
    const char *what;
    cItem::eField field;
    tGetter get;
    std::string raw;
    std::string utf8;
    std::string latin9;
    };
  const Case cases[] = {
    { "a description", cItem::fDescription, &cItem::GetDescription, "<p>short text", "short text\xE2\x80\xA6", "short text..." },
    { "white space before the mark goes", cItem::fDescription, &cItem::GetDescription, "a b <br>&nbsp; ", "a b\xE2\x80\xA6", "a b..." },
    { "a title", cItem::fTitle, &cItem::GetTitle, "Title", "Title\xE2\x80\xA6", "Title..." },
    { "a tag cut open drops its start", cItem::fDescription, &cItem::GetDescription, "word <a href=\"htt", "word\xE2\x80\xA6", "word..." },
    { "nothing to mark", cItem::fDescription, &cItem::GetDescription, "<p>", "", "" },
    { "a date", cItem::fDate, &cItem::GetDate, "Mon, 01 Jan", "Mon, 01 Jan", "Mon, 01 Jan" },
    { "a link", cItem::fLink, &cItem::GetLink, "http://a/", "http://a/", "http://a/" },
    { "a long description at the room", cItem::fDescription, &cItem::GetDescription, std::string(16383, 'x'),
      std::string(16380, 'x') + "\xE2\x80\xA6", std::string(16380, 'x') + "..." },
    };
  for (const Case &c : cases) {
      for (const char *set : { (const char *)NULL, "ISO-8859-15" }) {
          System(set);
          cItem fresh;
          fresh.SetField(c.field, c.raw.c_str(), true);
          EXPECT_EQ((fresh.*c.get)(), set ? c.latin9 : c.utf8) << c.what << (set ? " (ISO-8859-15)" : "");
          fresh.SetField(c.field, c.raw.c_str(), false);
          EXPECT_EQ((fresh.*c.get)(), Set(item, c.field == cItem::fTitle ? Title : c.field == cItem::fDate ? Date : c.field == cItem::fLink ? Link : Description, c.raw))
              << c.what << ": uncut, as its setter stores it";
          }
      }
}

// An item with only a description takes its start as the title.
TEST_F(Item, TitleFromTheDescription)
{
  const std::string mark = "\xE2\x80\xA6", ae = "\xC3\xA4";
  std::string words;
  for (int i = 0; i < 30; i++)
      words += "word ";
  std::string longAe;
  for (int i = 0; i < 150; i++)
      longAe += ae;
  std::string hundredAe;
  for (int i = 0; i < 100; i++)
      hundredAe += ae;
  struct Case {
    const char *what;
    std::string title;        // raw
    std::string description;  // raw
    bool listed;
    std::string utf8;         // the title then
    std::string latin9;
    };
  const Case cases[] = {
    { "a title stays", "T", "D", true, "T", "T" },
    { "neither: not listed", "<b></b>", "<p> </p>", false, "", "" },
    { "the first line", "", "<p>First line</p><p>Second</p>", true, "First line", "First line" },
    { "a title of tags only counts as empty", "<img src=x>", "Only this", true, "Only this", "Only this" },
    { "exactly 100 characters", "", std::string(100, 'x') + "<br>y", true, std::string(100, 'x'), std::string(100, 'x') },
    { "past 100 cut at the last space", "", words, true, words.substr(0, 99) + mark, words.substr(0, 99) + "..." },
    { "a word ending at 100 stays", "", std::string(100, 'x') + " more", true, std::string(100, 'x') + mark, std::string(100, 'x') + "..." },
    { "no space: cut at 100", "", std::string(150, 'y'), true, std::string(100, 'y') + mark, std::string(100, 'y') + "..." },
    { "characters, not bytes", "", longAe, true, hundredAe + mark, std::string(100, '\xE4') + "..." },
    { "a leading bullet left out", "", "<ul><li>First item</li><li>b</li></ul>", true, "First item", "First item" },
    { "a leading number left out", "", "<ol start=12><li>Twelfth</li></ol>", true, "Twelfth", "Twelfth" },
    { "a number the text wrote stays", "", "<p>1. FC wins</p>", true, "1. FC wins", "1. FC wins" },
    { "a bullet the text wrote stays", "", "\xE2\x80\xA2 Point", true, "\xE2\x80\xA2 Point", "* Point" },
    { "a marker after text stays", "", "Intro <li>item", true, "Intro", "Intro" },
    };
  for (const Case &c : cases) {
      for (const char *set : { (const char *)NULL, "ISO-8859-15" }) {
          System(set);
          cItem fresh;
          fresh.SetTitle(c.title.c_str());
          fresh.SetDescription(c.description.c_str());
          std::string description = fresh.GetDescription();
          EXPECT_EQ(fresh.TitleFromDescription(), c.listed) << c.what;
          EXPECT_EQ(fresh.GetTitle(), set ? c.latin9 : c.utf8) << c.what << (set ? " (ISO-8859-15)" : "");
          EXPECT_EQ(fresh.GetDescription(), description) << c.what << ": the description stays";
          }
      }
}

TEST_F(Item, DebugLogAtLevelThree)
{
  struct Case {
    Field field;
    const char *raw;
    const char *line;
    };
  const Case cases[] = {
    { Date, " 1  Jan ", "Deverezu: cItem::SetDate(): Date: '1 Jan'" },
    { Title, " <b>Hi</b>  there ", "Deverezu: cItem::SetTitle(): 'Hi there'" },
    { Link, "http://a/<b>", "Deverezu: cItem::SetLink(): 'http://a/<b>'" },
    { Description, "<p>x &amp; y</p><p>z", "Deverezu: cItem::SetDescription nach striphtml:= 'x & y\n\nz'" },
    };
  for (const Case &c : cases) {
      log.clear();
      SysLogLevel = 3;
      Set(item, c.field, c.raw);
      ASSERT_EQ(log.size(), 1u) << c.field.name;
      EXPECT_EQ(log[0].priority, LOG_DEBUG);
      EXPECT_EQ(log[0].text, c.line);

      log.clear();
      SysLogLevel = 2;
      Set(item, c.field, c.raw);
      EXPECT_TRUE(log.empty()) << c.field.name;
      }
}

// What a converter opened for just this text gives.
std::string FreshConversion(const char *Set, const std::string &Raw)
{
  iconv_t cd = iconv_open(Set ? Set : "UTF-8", "UTF8");
  EXPECT_NE(cd, (iconv_t)-1) << Set;
  std::vector<char> out(Raw.size() * 8 + 16, 0);
  char *in = const_cast<char *>(Raw.data());
  size_t inLeft = Raw.size();
  char *o = out.data();
  size_t outLeft = out.size() - 1;
  EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), (size_t)-1) << Set;
  iconv_close(cd);
  return out.data();
}

// A reused converter must start each text in the initial state: the
// stateful ISO-2022-JP would otherwise begin "a" with a shift back to ASCII.
TEST_F(Item, ReusedConvertersGiveFreshResults)
{
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";
  struct Step {
    const char *set;
    std::string raw;
    };
  const Step steps[] = {
    { NULL, "Gr\xC3\xBC\xC3\x9F" "e" },
    { "ISO-8859-15", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" },
    { "ISO-2022-JP", nihon },
    { "ISO-2022-JP", "a" },
    { "ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e" },
    { "ISO-2022-JP", "b " + nihon },
    { "ISO-2022-JP", "c" },
    { NULL, "Gr\xC3\xBC\xC3\x9F" "e" },
    { "ISO-8859-15", "\xE2\x82\xAC" },
    };
  for (const Step &s : steps) {
      System(s.set);
      std::string expected = FreshConversion(s.set, s.raw);
      EXPECT_EQ(Set(item, Date, s.raw), expected) << (s.set ? s.set : "UTF-8") << ": " << s.raw;
      }
}

// Texts of plain printable ASCII with single spaces are stored as they
// came, without the working buffer; one handed back to its own setter stays.
TEST_F(Item, PlainTextsAreStoredAsTheyCame)
{
  for (const char *set : { (const char *)NULL, "ISO-8859-15" }) {
      System(set);
      for (const Field &f : Fields) {
          const std::string plain = "Plain text, 100% (ASCII) > less; #1 ~ok";
          EXPECT_EQ(Set(item, f, plain), plain) << f.name;
          (item.*f.set)((item.*f.get)());
          EXPECT_EQ((item.*f.get)(), plain) << f.name;
          }
      }
}

// Short texts share space inside the item until it is full, then go to
// blocks of their own; replacing texts in any order must leave every other
// field as it was, and Clear makes the space usable again.
TEST_F(Item, ShortTextsSharingTheItemStayApart)
{
  std::mt19937 random(3);
  std::uniform_int_distribution<size_t> pickField(0, 3);
  std::uniform_int_distribution<int> length(0, 20);
  for (int round = 0; round < 3; round++) {
      std::string stored[4];
      for (int n = 0; n < 200; n++) {
          size_t f = pickField(random);
          std::string text(size_t(length(random)), char('a' + n % 26));
          stored[f] = Set(item, Fields[f], text);
          ASSERT_EQ(stored[f], text) << Fields[f].name;
          if (n % 7 == 0) {
             (item.*Fields[f].set)((item.*Fields[f].get)());  // a field handed back to its own setter
             ASSERT_EQ((item.*Fields[f].get)(), text);
             }
          for (size_t g = 0; g < 4; g++)
              ASSERT_EQ((item.*Fields[g].get)(), stored[g]) << Fields[g].name << " after " << n;
          }
      item.Clear();
      for (const Field &g : Fields)
          EXPECT_STREQ((item.*g.get)(), "") << g.name;
      }
}

} // namespace
