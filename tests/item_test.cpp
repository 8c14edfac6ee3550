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

TEST_F(Item, SettersCompactThenClean)
{
  const StoreCase cases[] = {
    { "tags around a word", Title, "  Hello  <b>big</b>   world  ", "Hello big world" },
    { "line breaks of paragraphs survive", Description, "<p>one</p>  <p>two</p>", "\none \ntwo" },
    { "escaped markup shows", Title, "&lt;b&gt; &amp;amp; x", "<b> & x" },
    { "only tags", Title, "<img src=\"x\">", "" },
    { "date keeps tags and references", Date, "  Mon, 01 Jan   2024 <b>10:00</b> &amp; GMT ",
      "Mon, 01 Jan 2024 <b>10:00</b> &amp; GMT" },
    { "link keeps tags and references", Link, "http://example.org/?a=1&amp;b=<2>", "http://example.org/?a=1&amp;b=<2>" },
    { "UTF-8 letters kept", Title, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" },
    { "invalid input ends the text", Title, "ab\xFF" "cd", "ab" },
    { "incomplete end dropped", Description, "ab\xC3", "ab" },
    };
  ExpectStored(cases);
}

// The conversion cuts at the room, before tags go, and never inside a
// character.
TEST_F(Item, OverlongTextsAreCutAtACharacter)
{
  const std::string ae = "\xC3\xA4";
  const std::string euro = "\xE2\x82\xAC";
  const StoreCase cases[] = {
    { "title filling its room", Title, std::string(2045, 'a') + ae, std::string(2045, 'a') + ae },
    { "title letter over the room", Title, std::string(2046, 'a') + ae, std::string(2046, 'a') },
    { "title far over", Title, std::string(3000, 'a'), std::string(2047, 'a') },
    { "title cut before its tags go", Title, "<b>" + std::string(3000, 'a'), std::string(2044, 'a') },
    { "date letter over the room", Date, std::string(2046, 'a') + ae + "b", std::string(2046, 'a') },
    { "link far over", Link, std::string(2047, 'a') + "bc", std::string(2047, 'a') },
    { "description filling its room", Description, std::string(16380, 'a') + euro, std::string(16380, 'a') + euro },
    { "description letter over the room", Description, std::string(16381, 'a') + euro + "b", std::string(16381, 'a') },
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

// A letter the system set lacks becomes "?" and conversion goes on.
TEST_F(Item, LettersTheSystemSetLacks)
{
  const std::string quote = "\xE2\x80\x9C";  // not in ISO-8859-15
  struct Case {
    const char *what;
    const char *set;
    std::string raw;
    std::string stored;
  };
  const Case cases[] = {
    { "one ? per character", "ISO-8859-1", "a\xE2\x82\xAC" "b", "a?b" },
    { "letters in the set", "ISO-8859-15", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xFC\xDF" "e \xA4" },
    { "several lacking", "ISO-8859-15", "a" + quote + "q" + quote, "a?q?" },
    { "invalid input still ends the text", "ISO-8859-15", "a" + quote + "\xFF" "cd", "a?" },
    { "room counts bytes of the system set", "ISO-8859-15",
      std::string(2046, 'a') + "\xC3\x9F\xC3\x9F", std::string(2046, 'a') + "\xDF" },
    { "? where one byte is left", "ISO-8859-15", std::string(2046, 'a') + quote + "b", std::string(2046, 'a') + "?" },
    { "no room for the ?", "ISO-8859-15", std::string(2047, 'a') + quote, std::string(2047, 'a') },
    { "converter can't be opened", "NO-SUCH-CHARSET", "abc", "" },
    };
  for (const Case &c : cases) {
      System(c.set);
      cItem fresh;
      EXPECT_EQ(Set(fresh, Title, c.raw), c.stored) << c.what;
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
    { "ISO-8859-15", "&quot;x&quot; &amp;amp; &lt;b&gt;", "\"x\" & <b>" },
    { "ISO-8859-1", "&euro; &auml;", "? \xE4" },
    { NULL, "&auml;&euro;", "\xC3\xA4\xE2\x82\xAC" },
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
    { Description, "<p>x &amp; y", "Deverezu: cItem::SetDescription nach striphtml:= '\nx & y'" },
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

// What a converter opened for just this text gives, compacted as the setter
// compacts it.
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
  return compactspace(out.data());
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
    { "ISO-2022-JP", "b" + nihon },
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

// In a UTF-8 system the raw text is copied, not run through iconv; the copy
// must stop exactly where iconv stops: at the first sequence its decoder
// refuses, at a sequence cut off by the end, or before the first character
// that no longer fits the room.
std::string IconvUtf8Prefix(const std::string &Raw, size_t Room)
{
  iconv_t cd = iconv_open("UTF-8", "UTF8");
  EXPECT_NE(cd, (iconv_t)-1);
  std::vector<char> out(Room, 0);
  char *in = const_cast<char *>(Raw.data());
  size_t inLeft = Raw.size();
  char *o = out.data();
  size_t outLeft = Room - 1;
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  *o = 0;
  return compactspace(out.data());
}

TEST_F(Item, Utf8CopyStopsWhereIconvStops)
{
  const char *const pieces[] = {
    "a", "Z", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",   // valid
    "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF", // edge of Unicode and past it
    "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",          // old long forms
    "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF",  // overlong
    "\xF8\x87\xBF\xBF\xBF", "\xFC\x83\xBF\xBF\xBF\xBF",
    "\xED\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",              // around the surrogates
    "\x80", "\xBF", "\xFE", "\xFF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", // stray and cut
    "\xEF\xBB\xBF",                                              // a byte order mark
    };
  const size_t count = sizeof(pieces) / sizeof(pieces[0]);
  const Field fields[] = { Link, Description };
  std::mt19937 random(5);
  std::uniform_int_distribution<size_t> pick(0, count - 1);
  std::uniform_int_distribution<int> valid(0, 4);  // mostly valid pieces, so texts run long
  std::uniform_int_distribution<int> pieceCount(1, 12);
  for (const Field &f : fields) {
      std::uniform_int_distribution<size_t> pad(f.room - 12, f.room + 2);
      for (int n = 0; n < 4000; n++) {
          // Half the texts are short, half end near the room so the cut is checked.
          std::string raw = n % 2 ? std::string(pad(random), 'x') : std::string();
          for (int i = pieceCount(random); i > 0; i--)
              raw += pieces[valid(random) ? pick(random) % 5 : pick(random)];
          cItem fresh;
          ASSERT_EQ(Set(fresh, f, raw), IconvUtf8Prefix(raw, f.room)) << f.name << " " << n << ": " << raw.substr(raw.size() > 40 ? raw.size() - 40 : 0);
          }
      }
}

// In a UTF-8 system the copy and the compaction are one pass; it must give
// what the copy followed by compactspace gives, above all at the ends:
// compactspace drops trailing isspace bytes before it cuts runs, so a run
// ending in a control byte or one cut by the copy's stop keeps its first
// byte, and leading white space is left out even when it reaches the room.
TEST_F(Item, CompactingCopyGivesTheCopyCompacted)
{
  const char *const pieces[] = {
    "a", "Z", "~", "!", "abcdefghij", "\xC3\xA4", "\xE2\x82\xAC",     // text
    " ", "  ", "\t", "\n", "\r\n", "\v", "\f", " \t\n ",            // white space
    "\x01", "\x1F", "\x01 ", " \x01", "\x1F\t\x01", "\x7F",        // control bytes
    "\xC3", "\xE2\x82", "\x80", "\xFF", "\xC0\x80", "\xED\xA0\x80", // invalid or cut off
    };
  const size_t count = sizeof(pieces) / sizeof(pieces[0]);
  const size_t invalid = count - 6;
  const Field fields[] = { Link, Description };
  std::mt19937 random(17);
  std::uniform_int_distribution<size_t> pick(0, count - 1), pickValid(0, invalid - 1);
  std::uniform_int_distribution<int> oneIn(0, 9);
  std::uniform_int_distribution<int> pieceCount(0, 24);
  for (const Field &f : fields) {
      std::uniform_int_distribution<size_t> pad(f.room - 14, f.room + 1);
      const char *const fillers[] = { "x", " ", "\t", "\x01" };
      for (int n = 0; n < 6000; n++) {
          // Half short, half ending near the room behind a filler of text
          // or of one kind of white space.
          std::string raw;
          if (n % 2) {
             const char *filler = fillers[(n / 2) % 4];
             for (size_t i = pad(random); i > 0; i--)
                 raw += filler;
             }
          for (int i = pieceCount(random); i > 0; i--)
              raw += pieces[oneIn(random) ? pickValid(random) : pick(random)];
          cItem fresh;
          ASSERT_EQ(Set(fresh, f, raw), IconvUtf8Prefix(raw, f.room)) << f.name << " " << n << ": " << ::testing::PrintToString(raw.substr(raw.size() > 40 ? raw.size() - 40 : 0));
          }
      }
}

// Texts of plain printable ASCII skip the pipeline and are stored as they
// came; mixed with the bytes that each step changes (white space, tags,
// references, letters, a control byte, DEL) and near every room, every
// setter must store what iconv, compactspace and striphtml give.
TEST_F(Item, PlainTextsStoreWhatThePipelineGives)
{
  const char *const plain[] = { "a", "Z", "7", "~", "!", ";", "#", "\x7F" };
  const char *const changed[] = { " ", "  ", "\t", "\n", "\x01", "<", ">", "&", "&amp;", "&lt;", "<p>", "<b>", "\xC3\xA4" };
  const size_t plains = sizeof(plain) / sizeof(plain[0]);
  const size_t changes = sizeof(changed) / sizeof(changed[0]);
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pickPlain(0, plains - 1);
  std::uniform_int_distribution<size_t> pickChanged(0, changes - 1);
  std::uniform_int_distribution<int> oneIn(0, 7);
  std::uniform_int_distribution<int> pieceCount(0, 16);
  std::uniform_int_distribution<int> edge(-3, 2);
  for (const Field &f : Fields) {
      bool strip = f.set == Title.set || f.set == Description.set;
      for (int n = 0; n < 3000; n++) {
          // A third wholly plain, a third with a changed piece now and then,
          // a third of plain bytes right around the room.
          std::string raw;
          if (n % 3 == 2)
             raw = std::string(size_t(int(f.room) + edge(random)), 'q');
          for (int i = pieceCount(random); i > 0; i--)
              raw += n % 3 == 1 && oneIn(random) == 0 ? changed[pickChanged(random)] : plain[pickPlain(random)];
          std::string expected = IconvUtf8Prefix(raw, f.room);
          if (strip) {
             std::vector<char> buf(expected.begin(), expected.end());
             buf.push_back(0);
             expected = striphtml(buf.data());
             }
          cItem fresh;
          ASSERT_EQ(Set(fresh, f, raw), expected) << f.name << " " << n << ": " << raw.substr(0, 40);
          }
      }
  // A plain text handed back to its own setter stays.
  Set(item, Title, "SelfTitle");
  item.SetTitle(item.GetTitle());
  EXPECT_STREQ(item.GetTitle(), "SelfTitle");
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

}  // namespace
