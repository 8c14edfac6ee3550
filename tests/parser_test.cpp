// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The element-stack machine of the feed parser, fed whole documents through
// file:// URLs: which items get listed, which field each text lands in, the
// text limit, the encodings and the clean start of every call.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "support/testutil.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

struct Fields {
  std::string date, title, link, description;
};

class ParserDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    copy_ = dir_ / "copy.vdr";
    copyAt_.emplace(copy_);
    cCharSetConv::SetSystemCharacterTable(nullptr);
  }
  void TearDown() override {
    Parser.items.Clear();
  }

  int Parse(const std::string &Doc) {
    std::string path = dir_ / "feed.xml";
    EXPECT_TRUE(testutil::WriteFile(path, Doc)) << path;
    log_.Lines.clear();
    return Parser.DownloadAndParse(("file://" + path).c_str());
  }
  static std::vector<std::string> Titles() {
    std::vector<std::string> t;
    for (const cItem *i = Parser.items.First(); i; i = Parser.items.Next(i))
      t.push_back(i->GetTitle());
    return t;
  }
  static Fields At(int Index) {
    const cItem *i = Parser.items.Get(Index);
    if (!i)
      return {"<none>", "<none>", "<none>", "<none>"};
    return {i->GetDate(), i->GetTitle(), i->GetLink(), i->GetDescription()};
  }
  // The parser's own log lines (the item setters log too, at debug level).
  std::vector<std::string> ParserLog(int Priority) const {
    std::vector<std::string> l;
    for (const auto &line : log_.Lines)
      if (line.priority == Priority && line.text.rfind("Deverezu: cParser::", 0) == 0)
        l.push_back(line.text);
    return l;
  }

  testutil::TempDir dir_{"deverezu-parser"};
  testutil::LogCapture log_{3};
  std::string copy_;
  std::optional<testutil::CopyFileAt> copyAt_;
};

std::string Rss(const std::string &ChannelBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n" +
         ChannelBody + "\n</channel></rss>\n";
}

TEST_F(ParserDocTest, TwoItemsInDocumentOrderWithAllFields) {
  ASSERT_EQ(Parse(Rss(
      "<title>The channel</title>\n"
      "<item>\n"
      "  <title>First  one</title>\n"
      "  <link>http://example.org/1</link>\n"
      "  <pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate>\n"
      "  <description><![CDATA[<p>Body <b>one</b></p>]]></description>\n"
      "</item>\n"
      "<item>\n"
      "  <title>Second</title>\n"
      "  <link>http://example.org/2</link>\n"
      "  <pubDate>Tue, 02 Jan 2024 11:00:00 GMT</pubDate>\n"
      "  <description>Body two</description>\n"
      "</item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 2);
  Fields a = At(0), b = At(1);
  EXPECT_EQ(a.title, "First one");
  EXPECT_EQ(a.link, "http://example.org/1");
  EXPECT_EQ(a.date, "Mon, 01 Jan 2024 10:00:00 GMT");
  EXPECT_EQ(a.description, "Body one");
  EXPECT_EQ(b.title, "Second");
  EXPECT_EQ(b.link, "http://example.org/2");
  EXPECT_EQ(b.date, "Tue, 02 Jan 2024 11:00:00 GMT");
  EXPECT_EQ(b.description, "Body two");
  EXPECT_THAT(ParserLog(LOG_ERR), IsEmpty());
}

// Which items are listed, and under which title, for the shapes of document
// where the prefix matching and the parent rules decide.
struct ListingCase {
  const char *name;
  std::string doc;
  std::vector<std::string> titles;
};
void PrintTo(const ListingCase &c, std::ostream *os) { *os << c.name; }

class ParserListingTest : public ParserDocTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ParserListingTest, ListsTheseTitles) {
  ASSERT_EQ(Parse(GetParam().doc), 0);
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(Documents, ParserListingTest, ::testing::Values(
    ListingCase{"NoTitleElement", Rss(
        "<item><link>http://a</link><description>d</description></item>"
        "<item><title>B</title></item>"), {"B"}},
    ListingCase{"EmptyTitle", Rss("<item><title></title></item><item><title>B</title></item>"), {"B"}},
    ListingCase{"BlankTitle", Rss("<item><title> \n\t </title></item>"), {}},
    ListingCase{"TitleOfTagsOnly", Rss("<item><title>&lt;b&gt;&lt;/b&gt;</title></item>"), {}},
    ListingCase{"ElementTitlesIsTheTitle", Rss("<item><titles>Plural</titles></item>"), {"Plural"}},
    ListingCase{"ElementItemsStartsAnItem", Rss(
        "<item><title>A</title></item><items><title>B</title></items>"), {"A", "B"}},
    // The listed item stays current: a title in the wrapper renames it, and
    // the wrapper's end does not list it again.
    ListingCase{"WrapperNamedItems", Rss(
        "<items><item><title>A</title></item><title>Renamed</title></items>"), {"Renamed"}},
    // An unlisted item stays current until the next item start, so the
    // wrapper's end may still list it once it has a title.
    ListingCase{"UntitledItemTitledInWrapper", Rss(
        "<items><item><link>x</link></item><title>Late</title></items>"), {"Late"}},
    // A second item start drops the first, which never ended.
    ListingCase{"ItemInsideItem", Rss(
        "<item><title>Outer</title><item><title>Inner</title></item></item>"), {"Inner"}},
    ListingCase{"OutermostElementIsItem", "<item><title>Alone</title></item>", {}},
    ListingCase{"OutermostItemsAroundItem", "<items><item><title>A</title></item></items>", {"A"}},
    // A field outside item and channel sets nothing.
    ListingCase{"TitleInOtherParent", Rss(
        "<item><title>A</title><image><title>Logo</title></image></item>"), {"A"}},
    ListingCase{"TextAheadOfFirstField", Rss("<item>Lead <title>T</title></item>"), {"Lead T"}},
    ListingCase{"BlankAheadOfFirstField", Rss("<item>\n   <title>T</title></item>"), {"T"}}),
    [](const ::testing::TestParamInfo<ListingCase> &i) { return std::string(i.param.name); });

struct DescriptionCase {
  const char *name;
  std::string fields;
  std::string description;
};
void PrintTo(const DescriptionCase &c, std::ostream *os) { *os << c.name; }

class ParserDescriptionTest : public ParserDocTest, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(ParserDescriptionTest, DescriptionIs) {
  ASSERT_EQ(Parse(Rss("<item><title>T</title>" + GetParam().fields + "</item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  EXPECT_EQ(At(0).description, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(Fields, ParserDescriptionTest, ::testing::Values(
    DescriptionCase{"ContentAfterDescription",
        "<description>short</description><content:encoded>long</content:encoded>", "long"},
    DescriptionCase{"DescriptionAfterContent",
        "<content:encoded>long</content:encoded><description>short</description>", "short"},
    // Every element end clears the collected text.
    DescriptionCase{"RealChildElement", "<description>before <b>bold</b> after</description>", "after"}),
    [](const ::testing::TestParamInfo<DescriptionCase> &i) { return std::string(i.param.name); });

// Expat reports a character reference as a piece of its own, so the pieces
// here are exactly the runs of letters and each &#88;.
DescriptionCase Pieces(const char *Name, const std::string &Text, const std::string &Kept) {
  return {Name, "<description>" + Text + "</description>", Kept};
}

INSTANTIATE_TEST_SUITE_P(TextLimit, ParserDescriptionTest, ::testing::Values(
    Pieces("ExactlyFull", std::string(16382, 'a') + "&#88;&#89;", std::string(16382, 'a') + "X"),
    Pieces("LongPieceDroppedLaterOnesKept",
        std::string(16000, 'a') + "&#88;" + std::string(500, 'b') + "&#89;" + std::string(10, 'c'),
        std::string(16000, 'a') + "XY" + std::string(10, 'c')),
    Pieces("FirstPieceTooLong", std::string(16384, 'a') + "&#88;", "X")),
    [](const ::testing::TestParamInfo<DescriptionCase> &i) { return std::string(i.param.name); });

TEST_F(ParserDocTest, ChannelFieldsAreLoggedAtDebugLevelOnly) {
  // No white space between the tags: the log shows the raw collected text.
  const std::string doc =
      "<rss><channel><title>Chan</title><link>http://chan</link><pubDate>today</pubDate>"
      "<description>About</description><content:encoded>Full</content:encoded></channel></rss>";
  ASSERT_EQ(Parse(doc), 0);
  EXPECT_THAT(Titles(), IsEmpty());
  EXPECT_THAT(ParserLog(LOG_DEBUG), ElementsAre(
      "Deverezu: cParser::EndHandler(): Deverezu title 'Chan'",
      "Deverezu: cParser::EndHandler(): Deverezu link 'http://chan'",
      "Deverezu: cParser::EndHandler(): Deverezu date 'today'",
      "Deverezu: cParser::EndHandler(): Deverezu description 'About'",
      "Deverezu: cParser::EndHandler(): Deverezu content 'Full'"));

  SysLogLevel = 2;
  ASSERT_EQ(Parse(doc), 0);
  EXPECT_THAT(ParserLog(LOG_DEBUG), IsEmpty());
}

// ISO-8859-15 is not built into Expat; its name is matched without regard to
// case and mapped as the real set, not as Latin-1.
class ParserLatin9Test : public ParserDocTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ParserLatin9Test, MapsTheEightDifferingBytes) {
  std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + GetParam() + "\"?>\n"
      "<rss><channel><item><title>5\xA4 \xA6\xA8 \xB4\xB8 \xBC\xBD\xBE \xE4\xFC</title></item></channel></rss>";
  ASSERT_EQ(Parse(doc), 0);
  EXPECT_THAT(Titles(), ElementsAre("5€ Šš Žž ŒœŸ äü"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, ParserLatin9Test,
    ::testing::Values("iso-8859-15", "ISO-8859-15", "Iso-8859-15"),
    [](const ::testing::TestParamInfo<const char *> &i) {
      std::string n = i.param;
      for (char &c : n)
        if (c == '-')
          c = '_';
      return n;
    });

struct ParseErrorCase {
  const char *name;
  std::string doc;
  std::string log;
  std::vector<std::string> titles;  // completed before the error
};
void PrintTo(const ParseErrorCase &c, std::ostream *os) { *os << c.name; }

class ParserErrorTest : public ParserDocTest, public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParserErrorTest, FailsWithTheLogLine) {
  EXPECT_EQ(Parse(GetParam().doc), -3);
  EXPECT_THAT(ParserLog(LOG_ERR), ElementsAre(GetParam().log));
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(Documents, ParserErrorTest, ::testing::Values(
    ParseErrorCase{"UnknownEncoding",
        "<?xml version=\"1.0\" encoding=\"koi8-r\"?>\n<rss><channel><item><title>A</title></item></channel></rss>",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 1:\nunknown encoding\n", {}},
    ParseErrorCase{"MismatchedTagAfterAnItem",
        "<rss><channel>\n<item><title>A</title></item>\n<item><title>B</item>\n</channel></rss>",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 3:\nmismatched tag\n", {"A"}},
    ParseErrorCase{"NoElementAtAll", "   \n",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 2:\nno element found\n", {}}),
    [](const ::testing::TestParamInfo<ParseErrorCase> &i) { return std::string(i.param.name); });

TEST_F(ParserDocTest, EmptyBodyGivesEmptyListAndNoCopy) {
  ASSERT_EQ(Parse(Rss("<item><title>Old</title></item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  ASSERT_EQ(unlink(copy_.c_str()), 0);

  EXPECT_EQ(Parse(""), 0);
  EXPECT_THAT(Titles(), IsEmpty());
  struct stat st;
  EXPECT_NE(stat(copy_.c_str(), &st), 0) << "a copy was written for an empty body";
  EXPECT_THAT(ParserLog(LOG_ERR), IsEmpty());
}

// A parse that fails deep inside an item leaves open elements and collected
// text behind; the next call must not see them.
class ParserAfterErrorTest : public ParserDocTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ParserAfterErrorTest, StartsClean) {
  ASSERT_EQ(Parse("<rss><channel><item><title>Stale text <oops></title>"), -3);
  ASSERT_EQ(Parse(GetParam().doc), 0);
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(SecondCall, ParserAfterErrorTest, ::testing::Values(
    ListingCase{"TextBufferEmpty", "<rss><channel><item><title>Fresh</title></item></channel></rss>", {"Fresh"}},
    // With stale nodes on the stack this item would not be the outermost.
    ListingCase{"StackEmpty", "<item><title>Alone</title></item>", {}}),
    [](const ::testing::TestParamInfo<ListingCase> &i) { return std::string(i.param.name); });

// The document must never make the parser read anything else: neither an
// external DTD nor an external entity (both name a local file here).
TEST_F(ParserDocTest, ExternalEntitiesAndDtdAreNotRead) {
  const std::string secret = dir_ / "secret.txt";
  ASSERT_TRUE(testutil::WriteFile(secret, "SECRET"));
  const std::string dtd = dir_ / "rss.dtd";
  ASSERT_TRUE(testutil::WriteFile(dtd, "<!ENTITY fromdtd \"DTDTEXT\">"));
  int rc = Parse("<?xml version=\"1.0\"?>\n"
                 "<!DOCTYPE rss SYSTEM \"file://" + dtd + "\" [\n"
                 "  <!ENTITY ext SYSTEM \"file://" + secret + "\">\n]>\n"
                 "<rss><channel><item><title>A &ext; &fromdtd; B</title></item></channel></rss>");
  ASSERT_EQ(rc, 0);
  EXPECT_THAT(Titles(), ElementsAre("A B"));
}

// Element names are cut, not refused: a long field name still matches by its
// prefix, and a long parent name still decides by its first characters.
TEST_F(ParserDocTest, LongElementNamesMatchByPrefix) {
  std::string longItem = "item" + std::string(3000, 'x');
  std::string longTitle = "title" + std::string(3000, 'y');
  ASSERT_EQ(Parse(Rss("<" + longItem + "><" + longTitle + ">Long</" + longTitle + "></" + longItem + ">")), 0);
  EXPECT_THAT(Titles(), ElementsAre("Long"));
}

}  // namespace
