// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The element-stack machine of the feed parser, fed whole documents through
// file:// URLs: which items get listed, which field each text lands in, the
// text limit, the encodings and the clean start of every call.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feed/debugbudget.h"
#include "feed/item.h"
#include "feed/parser.h"
#include "host/own/hoststate.h"
#include <vdr/i18n.h>
#include "support/testutil.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using testutil::Titles;

struct Fields {
  std::string date, title, link, description;
  bool operator==(const Fields &O) const
  {
    return date == O.date && title == O.title && link == O.link && description == O.description;
  }
  };
void PrintTo(const Fields &F, std::ostream *Os)
{
  *Os << "{date '" << F.date << "', title '" << F.title << "', link '" << F.link << "', description '"
      << F.description << "'}";
}

class ParserDoc : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_FALSE(scratch.Path().empty());
    copy = scratch / "copy.vdr";
    copyAt.emplace(copy);
    cCharSetConv::SetSystemCharacterTable(nullptr);
  }
  void TearDown() override
  {
    Parser.items.Clear();
  }

  int Parse(const std::string &Doc)
  {
    std::string path = scratch / "feed.xml";
    EXPECT_TRUE(testutil::WriteFile(path, Doc)) << path;
    logCapture.Lines.clear();
    return Parser.DownloadAndParse(("file://" + path).c_str());
  }
  static Fields At(int Index)
  {
    const cItem *i = Parser.items.Get(Index);
    if (!i)
       return {"<none>", "<none>", "<none>", "<none>"};
    return {i->GetDate(), i->GetTitle(), i->GetLink(), i->GetDescription()};
  }
  // The parser's own log lines (the item setters log too, at debug level).
  std::vector<std::string> ParserLog(int Priority) const
  {
    std::vector<std::string> l;
    for (const auto &line : logCapture.Lines)
        if (line.priority == Priority && line.text.rfind("Deverezu: cParser::", 0) == 0)
           l.push_back(line.text);
    return l;
  }

  testutil::TempDir scratch{"deverezu-parser"};
  testutil::LogCapture logCapture{3};
  std::string copy;
  std::optional<testutil::CopyFileAt> copyAt;
  };

std::string Rss(const std::string &ChannelBody)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n" +
         ChannelBody + "\n</channel></rss>\n";
}

TEST_F(ParserDoc, TwoItemsInDocumentOrderWithAllFields)
{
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
  EXPECT_EQ(At(0), (Fields{"Mon, 01 Jan 2024 10:00:00 GMT", "First one", "http://example.org/1", "Body one"}));
  EXPECT_EQ(At(1), (Fields{"Tue, 02 Jan 2024 11:00:00 GMT", "Second", "http://example.org/2", "Body two"}));
  EXPECT_THAT(ParserLog(LOG_ERR), IsEmpty());
}

// Which items are listed, and under which title, for the shapes of document
// where the prefix matching and the parent rules decide.
struct ListingCase {
  const char *name;
  std::string doc;
  std::vector<std::string> titles;
  };
void PrintTo(const ListingCase &C, std::ostream *Os) { *Os << C.name; }

class ParserListing : public ParserDoc, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ParserListing, ListsTheseTitles)
{
  ASSERT_EQ(Parse(GetParam().doc), 0);
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(Documents, ParserListing, ::testing::Values(
    // (An item with a description but no title: ParserItemEnd.)
    ListingCase{"NoTitleElement", Rss(
        "<item><link>http://a</link><pubDate>today</pubDate></item>"
        "<item><title>B</title></item>"), {"B"}},
    ListingCase{"EmptyTitle", Rss("<item><title></title></item><item><title>B</title></item>"), {"B"}},
    ListingCase{"BlankTitle", Rss("<item><title> \n\t </title></item>"), {}},
    ListingCase{"TitleOfTagsOnly", Rss("<item><title>&lt;b&gt;&lt;/b&gt;</title></item>"), {}},
    ListingCase{"ElementTitlesIsTheTitle", Rss("<item><titles>Plural</titles></item>"), {"Plural"}},
    ListingCase{"ElementItemsStartsAnItem", Rss(
        "<item><title>A</title></item><items><title>B</title></items>"), {"A", "B"}},
    // A wrapper named items is an item of its own: each item inside it is
    // listed once, and the wrapper, without a title, adds nothing at its end.
    ListingCase{"WrapperNamedItems", Rss(
        "<items><item><title>A</title></item><item><title>B</title></item></items>"), {"A", "B"}},
    // The wrapper is the current item again after each inner one, so a title
    // directly inside it is the wrapper's own, listed at the wrapper's end.
    ListingCase{"TitleInWrapperIsTheWrappers", Rss(
        "<items><item><title>A</title></item><title>Own</title></items>"), {"A", "Own"}},
    ListingCase{"UntitledItemInTitledWrapper", Rss(
        "<items><item><link>x</link></item><title>Late</title></items>"), {"Late"}},
    // Items are listed as they end: the inner one first.
    ListingCase{"ItemInsideItem", Rss(
        "<item><title>Outer</title><item><title>Inner</title></item></item>"), {"Inner", "Outer"}},
    ListingCase{"EmptyItemInsideItem", Rss(
        "<item><title>A</title><item/></item><item><title>B</title></item>"), {"A", "B"}},
    ListingCase{"ThreeLevels", Rss(
        "<item><title>1</title><item><item><title>3</title></item><title>2</title></item></item>"),
        {"3", "2", "1"}},
    ListingCase{"OutermostElementIsItem", "<item><title>Alone</title></item>", {}},
    ListingCase{"OutermostItemsAroundItem", "<items><item><title>A</title></item></items>", {"A"}},
    // A field outside item and channel sets nothing.
    ListingCase{"TitleInOtherParent", Rss(
        "<item><title>A</title><image><title>Logo</title></image></item>"), {"A"}},
    ListingCase{"TextAheadOfFirstField", Rss("<item>Lead <title>T</title></item>"), {"Lead T"}},
    ListingCase{"BlankAheadOfFirstField", Rss("<item>\n   <title>T</title></item>"), {"T"}}),
    [](const ::testing::TestParamInfo<ListingCase> &i) { return std::string(i.param.name); });

// An item start inside an open item sets that item aside with what it has
// collected so far; after the inner item it takes its fields again.
TEST_F(ParserDoc, NestedItemLeavesTheOuterItemsFieldsIntact)
{
  ASSERT_EQ(Parse(Rss(
      "<item><title>Outer</title><description>Outer text</description>"
      "<item><title>Inner</title><link>http://inner</link></item>"
      "<item/>"
      "<link>http://outer</link><pubDate>today</pubDate></item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 2);
  EXPECT_EQ(At(0), (Fields{"", "Inner", "http://inner", ""}));
  EXPECT_EQ(At(1), (Fields{"today", "Outer", "http://outer", "Outer text"}));
}

// At its end an item is listed when it has a title, taken from its
// description where it has none of its own.
struct EndOfItemCase {
  const char *name;
  const char *title, *description;  // null: no such element
  const char *listed;               // the title it is listed under; null: not listed
  };
void PrintTo(const EndOfItemCase &C, std::ostream *Os) { *Os << C.name; }

class ParserItemEnd : public ParserDoc, public ::testing::WithParamInterface<EndOfItemCase> {};

TEST_P(ParserItemEnd, ListsWhatHasATitle)
{
  const EndOfItemCase &c = GetParam();
  std::string fields;
  if (c.title)
     fields += std::string("<title>") + c.title + "</title>";
  if (c.description)
     fields += std::string("<description>") + c.description + "</description>";
  ASSERT_EQ(Parse(Rss("<item>" + fields + "</item>")), 0);
  ASSERT_EQ(Parser.items.Count(), c.listed ? 1 : 0);
  if (c.listed) {
     EXPECT_EQ(At(0).title, c.listed);
     EXPECT_EQ(At(0).description, c.description ? c.description : "");
     }
}

INSTANTIATE_TEST_SUITE_P(Fields, ParserItemEnd, ::testing::Values(
    EndOfItemCase{"TitleAndDescription", "T", "D", "T"},
    EndOfItemCase{"TitleOnly", "T", nullptr, "T"},
    EndOfItemCase{"DescriptionOnly", nullptr, "Only a description", "Only a description"},
    EndOfItemCase{"EmptyTitleAndDescription", "", "Only a description", "Only a description"},
    EndOfItemCase{"Neither", nullptr, nullptr, nullptr},
    EndOfItemCase{"EmptyTitleOnly", "", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<EndOfItemCase> &i) { return std::string(i.param.name); });

struct DescriptionCase {
  const char *name;
  std::string fields;
  std::string description;
  };
void PrintTo(const DescriptionCase &C, std::ostream *Os) { *Os << C.name; }

class ParserDescription : public ParserDoc, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(ParserDescription, DescriptionIs)
{
  ASSERT_EQ(Parse(Rss("<item><title>T</title>" + GetParam().fields + "</item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  EXPECT_EQ(At(0).description, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(Fields, ParserDescription, ::testing::Values(
    DescriptionCase{"ContentAfterDescription",
        "<description>short</description><content:encoded>long</content:encoded>", "long"},
    DescriptionCase{"DescriptionAfterContent",
        "<content:encoded>long</content:encoded><description>short</description>", "short"},
    // Every element end clears the collected text.
    DescriptionCase{"RealChildElement", "<description>before <b>bold</b> after</description>", "after"}),
    [](const ::testing::TestParamInfo<DescriptionCase> &i) { return std::string(i.param.name); });

// A field takes what fits of the piece that no longer fits, less a trailing
// incomplete character or character reference, and nothing after it until
// the element ends. What is collected shows in the channel's debug log as
// it is, before any cleaning. Expat reports a character reference (and
// &amp;) as a piece of its own, so the pieces here are exactly the runs of
// letters and each reference.
struct CutCase {
  const char *name;
  std::string text;      // the description's content in the document
  std::string collected;
  };
void PrintTo(const CutCase &C, std::ostream *Os) { *Os << C.name; }

class ParserTextLimit : public ParserDoc, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ParserTextLimit, CollectsThisMuch)
{
  ASSERT_EQ(Parse("<rss><channel><description>" + GetParam().text +
                  "</description><link>next</link></channel></rss>"), 0);
  // The cut ends with the element: the next field is collected in full.
  EXPECT_THAT(ParserLog(LOG_DEBUG), ElementsAre(
      "Deverezu: cParser::EndHandler(): Deverezu description '" + GetParam().collected + "'",
      "Deverezu: cParser::EndHandler(): Deverezu link 'next'"));
}

const std::string A16000(16000, 'a');

INSTANTIATE_TEST_SUITE_P(Pieces, ParserTextLimit, ::testing::Values(
    CutCase{"ExactlyFull", std::string(16382, 'a') + "&#88;", std::string(16382, 'a') + "X"},
    CutCase{"FullThenMore", std::string(16382, 'a') + "&#88;&#89;", std::string(16382, 'a') + "X"},
    // No holes: the short pieces after the cut stay out.
    CutCase{"LaterPiecesDropped", A16000 + "&#88;" + std::string(500, 'b') + "&#89;" + std::string(10, 'c'),
        A16000 + "X" + std::string(382, 'b')},
    CutCase{"FirstPieceTooLong", std::string(16384, 'a') + "&#88;", std::string(16383, 'a')},
    CutCase{"TwoByteCharacterAtTheCut", std::string(16382, 'a') + "&#233;&#88;", std::string(16382, 'a')},
    CutCase{"FourByteCharacterAtTheCut", std::string(16380, 'a') + "&#x1F600;", std::string(16380, 'a')},
    CutCase{"CharacterThatFitsKept", std::string(16381, 'a') + "&#233;&#88;", std::string(16381, 'a') + "\xC3\xA9"},
    CutCase{"CutInsideAReference", std::string(16380, 'a') + "&amp;hellip; more", std::string(16380, 'a')},
    CutCase{"CutInsideANumericReference", std::string(16378, 'a') + "&amp;#8230; more", std::string(16378, 'a')},
    CutCase{"CutInsideALongReferenceName", std::string(16360, 'a') + "&amp;CounterClockwiseContourIntegral; more",
        std::string(16360, 'a')},
    // A tag's start whose name the cut took goes too ("&lt;" is a piece of its own).
    CutCase{"CutRightAfterATagStart", std::string(16382, 'a') + "&lt;b&gt;bold", std::string(16382, 'a')},
    CutCase{"CutRightAfterAnEndTagStart", std::string(16381, 'a') + "&lt;/b&gt;", std::string(16381, 'a')},
    CutCase{"WholeTagKept", std::string(16379, 'a') + "&lt;/b&gt;", std::string(16379, 'a') + "</b>"},
    // The "&" came in a piece of its own before the piece that was cut.
    CutCase{"AmpersandLastBeforeTheCut", std::string(16382, 'a') + "&amp;x", std::string(16382, 'a')},
    CutCase{"CompleteReferenceKept", std::string(16370, 'a') + "&amp;amp; tail tail",
        std::string(16370, 'a') + "&amp; tail ta"},
    // A bare "&" further back is text, not a reference being cut.
    CutCase{"BareAmpersandKept", std::string(16370, 'a') + "&amp; tail tail tail",
        std::string(16370, 'a') + "& tail tail t"},
    CutCase{"AmpersandInAWordKept", std::string(16370, 'a') + "AT&amp;T tail tail tail",
        std::string(16370, 'a') + "AT&T tail tai"}),
    [](const ::testing::TestParamInfo<CutCase> &i) { return std::string(i.param.name); });

// In an item, the text collected up to the cut is what the setter gets: its
// start is all there, nothing after the cut is.
TEST_F(ParserDoc, ItemDescriptionCutHasNoHoles)
{
  ASSERT_EQ(Parse(Rss("<item><title>T</title><description>" + A16000 + "&#88;" + std::string(500, 'b') +
                      "&#89;" + std::string(10, 'c') + "</description></item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  std::string d = At(0).description;
  EXPECT_EQ(d.rfind(A16000 + "Xbbb", 0), 0u);
  EXPECT_EQ(d.find_first_of("Yc"), std::string::npos) << "a piece after the cut was kept";
}

// The item is told when the parser cut a field: a text whose markup makes up
// most of the collected bytes fits the field's room once cleaned, so only
// the parser's cut can mark its end.
TEST_F(ParserDoc, ItemIsToldTheFieldWasCut)
{
  std::string tags;
  for (int i = 0; i < 5400; i++)
      tags += "<b>";
  for (size_t tail : {50u, 500u}) {
      SCOPED_TRACE(tail);
      ASSERT_EQ(Parse(Rss("<item><title>T</title><description><![CDATA[" + tags + "Hello world " +
                          std::string(tail, 'x') + "]]></description></item>")), 0);
      ASSERT_EQ(Parser.items.Count(), 1);
      std::string d = At(0).description;
      bool cut = tags.size() + 12 + tail > 16383;
      EXPECT_EQ(d.rfind("Hello world xxx", 0), 0u) << d;
      EXPECT_EQ(testutil::EndsWithCutMark(d), cut) << d;
      }
}

TEST_F(ParserDoc, ChannelFieldsAreLoggedAtDebugLevelOnly)
{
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

// The debug lines of one parse stop at their budget of lines or of bytes,
// followed by one line that counts the rest; the errors are all there, and
// the next parse has its budget again.
TEST_F(ParserDoc, DebugLinesOfOneParseStopAtTheirBudget)
{
  struct {
    const char *name;
    std::string item;
    int items;
    size_t written;  // the debug lines written
    } cases[] = {
      { "many lines", "<item><title>x</title></item>", 1500, MaxDebugLines },
      { "long lines", "<item><description>" + std::string(10000, 'd') + "</description></item>", 40,
        MaxDebugBytes / 10000 },
    };
  for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      std::string items;
      for (int i = 0; i < c.items; i++)
          items += c.item;
      for (int round = 0; round < 2; round++) {
          ASSERT_EQ(Parse(Rss(items) + "<junk/>"), -3);
          std::vector<std::string> debug = logCapture.Texts(LOG_DEBUG);
          ASSERT_EQ(debug.size(), c.written + 1);
          EXPECT_EQ(debug.back(), "Deverezu: cParser::DownloadAndParse(): " + std::to_string(c.items - c.written) +
                                      " more debug lines of this parse left out");
          EXPECT_THAT(ParserLog(LOG_ERR), ElementsAre(::testing::StartsWith("Deverezu: cParser::DownloadAndParse(): Parse error at line ")));
          }
      }
  // Outside a parse a setter always logs.
  cItem item;
  logCapture.Lines.clear();
  item.SetTitle("x");
  EXPECT_THAT(logCapture.Texts(LOG_DEBUG), ElementsAre("Deverezu: cItem::SetTitle(): 'x'"));
}

// ISO-8859-15 is not built into Expat; its name is matched without regard to
// case and mapped as the real set, not as Latin-1.
class ParserLatin9 : public ParserDoc, public ::testing::WithParamInterface<const char *> {};

TEST_P(ParserLatin9, MapsTheEightDifferingBytes)
{
  std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + GetParam() + "\"?>\n"
      "<rss><channel><item><title>5\xA4 \xA6\xA8 \xB4\xB8 \xBC\xBD\xBE \xE4\xFC</title></item></channel></rss>";
  ASSERT_EQ(Parse(doc), 0);
  EXPECT_THAT(Titles(), ElementsAre("5€ Šš Žž ŒœŸ äü"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, ParserLatin9,
    ::testing::Values("iso-8859-15", "ISO-8859-15", "Iso-8859-15"),
    [](const ::testing::TestParamInfo<const char *> &i) {
      std::string n = i.param;
      for (char &c : n)
          if (c == '-')
             c = '_';
      return n;
      });

// Sets Expat doesn't know are read through iconv's tables, each as its
// declaration names it: single-byte sets by their map, multi-byte sets
// through the converter, including second bytes in the ASCII range
// (Shift_JIS "\x83\x5C", GBK "\xE9\x46") and EUC-JP's three-byte form.
struct EncodingCase {
  const char *name;
  const char *declared;
  std::string title;     // the title's bytes in that set
  std::string utf8;      // the title as listed in a UTF-8 system
  };
void PrintTo(const EncodingCase &C, std::ostream *Os) { *Os << C.name; }

std::string Declared(const std::string &Encoding, const std::string &Title)
{
  return "<?xml version=\"1.0\" encoding=\"" + Encoding + "\"?>\n"
         "<rss><channel><item><title>" + Title + "</title></item></channel></rss>";
}

class ParserEncoding : public ParserDoc, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ParserEncoding, ReadsTheTitle)
{
  // Twice: the second parse reads the set from the tables kept by the first.
  for (int pass = 0; pass < 2; pass++) {
      ASSERT_EQ(Parse(Declared(GetParam().declared, GetParam().title)), 0) << "pass " << pass;
      EXPECT_THAT(Titles(), ElementsAre(GetParam().utf8)) << "pass " << pass;
      EXPECT_THAT(ParserLog(LOG_ERR), IsEmpty());
      }
}

INSTANTIATE_TEST_SUITE_P(Sets, ParserEncoding, ::testing::Values(
    EncodingCase{"Windows1252", "windows-1252", "\x80 \x93quoted\x94 \x85", "€ “quoted” …"},
    EncodingCase{"Iso8859_2", "ISO-8859-2", "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF", "ąćęłńóśźż"},
    EncodingCase{"Windows1251", "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
    EncodingCase{"Koi8R", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
    EncodingCase{"Gb2312", "gb2312", "\xD6\xD0\xCE\xC4", "中文"},
    // GB2312 is read as GBK, which covers it: feeds so declared use GBK's
    // characters too.
    EncodingCase{"Gb2312ReadAsGbk", "GB2312", "\xD6\xD0\xE9\x46", "中镕"},
    EncodingCase{"Gbk", "GBK", "\xD6\xD0\xE9\x46", "中镕"},
    EncodingCase{"Big5", "big5", "\xA4\xA4\xA4\xE5", "中文"},
    EncodingCase{"ShiftJis", "Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA\x83\x5C\x95\x5C", "日本語ソ表"},
    EncodingCase{"EucJp", "EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\x8E\xB1\x8F\xB0\xA1", "日本語ｱ丂"},
    EncodingCase{"EucKr", "euc-kr", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"}),
    [](const ::testing::TestParamInfo<EncodingCase> &i) { return std::string(i.param.name); });

// Sets the handler can't take, names iconv doesn't know, and bytes a set
// leaves undefined fail the parse; nothing is guessed in their place.
struct RefusedCase {
  const char *name;
  std::string doc;
  std::string error;  // Expat's text in the log line
  };
void PrintTo(const RefusedCase &C, std::ostream *Os) { *Os << C.name; }

class ParserRefusedEncoding : public ParserDoc, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ParserRefusedEncoding, FailsTheParse)
{
  EXPECT_EQ(Parse(GetParam().doc), -3);
  ASSERT_EQ(ParserLog(LOG_ERR).size(), 1u);
  EXPECT_THAT(ParserLog(LOG_ERR)[0], ::testing::EndsWith(":\n" + GetParam().error + "\n"));
  EXPECT_THAT(Titles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sets, ParserRefusedEncoding, ::testing::Values(
    RefusedCase{"Utf7", Declared("UTF-7", "A"), "unknown encoding"},
    RefusedCase{"Utf32", Declared("UTF-32", "A"), "unknown encoding"},
    RefusedCase{"Iso2022Jp", Declared("ISO-2022-JP", "A"), "unknown encoding"},
    RefusedCase{"Ebcdic", Declared("IBM037", "A"), "unknown encoding"},
    RefusedCase{"Gb18030", Declared("GB18030", "A"), "unknown encoding"},
    RefusedCase{"UnknownName", Declared("x-no-such-set", "A"), "unknown encoding"},
    RefusedCase{"UndefinedByte", Declared("windows-1252", "A\x81"), "not well-formed (invalid token)"},
    RefusedCase{"UndefinedSequence", Declared("GBK", "\xD6\x7F"), "not well-formed (invalid token)"},
    RefusedCase{"UndefinedLeadByte", Declared("EUC-KR", "\xFF\xA1"), "not well-formed (invalid token)"}),
    [](const ::testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

// Documents of the shared corpus in these sets, read at test time.
struct CorpusEncodingCase {
  const char *name;
  const char *file;   // under the corpus
  int items;
  std::string firstTitle;
  std::string firstDescriptionStart = "";
  };
void PrintTo(const CorpusEncodingCase &C, std::ostream *Os) { *Os << C.name; }

class ParserCorpusEncoding : public ParserDoc, public ::testing::WithParamInterface<CorpusEncodingCase> {};

TEST_P(ParserCorpusEncoding, ListsTheItems)
{
  std::string path = testutil::CorpusPath(GetParam().file);
  if (access(path.c_str(), R_OK) != 0)
     GTEST_SKIP() << path << " is not there";
  logCapture.Lines.clear();
  ASSERT_EQ(Parser.DownloadAndParse(("file://" + path).c_str()), 0);
  EXPECT_EQ(Parser.items.Count(), GetParam().items);
  EXPECT_EQ(At(0).title, GetParam().firstTitle);
  EXPECT_EQ(At(0).description.substr(0, GetParam().firstDescriptionStart.size()), GetParam().firstDescriptionStart);
}

INSTANTIATE_TEST_SUITE_P(Real, ParserCorpusEncoding, ::testing::Values(
    CorpusEncodingCase{"Windows1251", "real/miniflux/encoding_WINDOWS-1251.xml", 50, "Цитата #17703"},
    CorpusEncodingCase{"Koi8R", "real/miniflux/koi8r.xml", 2, "Первая новость"},
    CorpusEncodingCase{"Latin2", "real/rss-parser/latin2.rss", 1, "ZAŻÓŁĆ GĘSLĄ JAŹŃ"},
    CorpusEncodingCase{"Gb2312", "real/netnewswire-rsparser/kc0011.rss", 20, "建国35周年纪念，华表，和平鸽"},
    // declared ISO-8859-1, written in UTF-8
    CorpusEncodingCase{"Latin1DeclaredUtf8", "real/meteor-scrape/spiegel-feed.xml", 30, "Trainerdiskussion: Tuchel zum HSV? Aber natürlich!"},
    CorpusEncodingCase{"Latin1DeclaredUtf8Lower", "real/FeedReader/Rss20FinanzenNet.xml", 15, "NVIDIA Buy",
                       "Der Analyst UBS AG hat das Kursziel für NVIDIA Corp."},
    // no declaration, Latin-1 bytes: windows-1252 for an English OSD
    CorpusEncodingCase{"UndeclaredLatin1", "real/miniflux/no_encoding_ISO-8859-1.xml", 9,
                       "Perturbateurs endocriniens : quels effets sur le cerveau ?", "Si leur impact semble discret au premier abord, nombre d'études"},
    CorpusEncodingCase{"UndeclaredLatin1Cdata", "real/rss-parser/uolNoticias.rss", 15,
                       "Ibope: Bolsonaro perde de Haddad, Ciro e Alckmin em simulações de 2º turno"}),
    [](const ::testing::TestParamInfo<CorpusEncodingCase> &i) { return std::string(i.param.name); });

// Where the declaration misleads: a Latin one over UTF-8 bytes is read as
// UTF-8, none over bytes that aren't UTF-8 in the fallback encoding of the
// OSD language; every other declaration, a byte order mark and UTF-16 are
// believed. An info line names the encoding taken.
struct ReadingCase {
  const char *name;
  const char *locale;      // the OSD language
  std::string doc;
  int rc;
  std::vector<std::string> titles;
  std::string info;        // the parser's info line, "" for none
  };
void PrintTo(const ReadingCase &C, std::ostream *Os) { *Os << C.name; }

class ParserReading : public ParserDoc, public ::testing::WithParamInterface<ReadingCase> {
protected:
  void SetUp() override
  {
    ParserDoc::SetUp();
    for (const char *l : { "de_DE", "ru_RU", "ja_JP", "zh_CN", "zh_TW", "pl_PL", "el_GR" }) {
        ASSERT_EQ(mkdir((locales / l).c_str(), 0700), 0) << l;
        ASSERT_EQ(mkdir((locales / l + "/LC_MESSAGES").c_str(), 0700), 0) << l;
        }
    localeDir = locales.Path();
    I18nInitialize(localeDir.c_str());
  }
  void TearDown() override
  {
    I18nInitialize(NULL);
    ParserDoc::TearDown();
  }
  testutil::TempDir locales{"deverezu-locales"};
  std::string localeDir;
  };

TEST_P(ParserReading, ReadsWhatThePublisherWrote)
{
  const ReadingCase &c = GetParam();
  I18nSetLocale(c.locale);
  ASSERT_STREQ(I18nLocale(I18nCurrentLanguage()), c.locale);
  EXPECT_EQ(Parse(c.doc), c.rc);
  EXPECT_THAT(Titles(), ElementsAreArray(c.titles));
  std::vector<std::string> info = ParserLog(LOG_INFO);
  if (c.info.empty())
     EXPECT_THAT(info, IsEmpty());
  else
     EXPECT_THAT(info, ElementsAre("Deverezu: cParser::DownloadAndParse(): " + c.info));
  // only a final failure logs the parse error
  EXPECT_EQ(ParserLog(LOG_ERR).size(), c.rc ? 1u : 0u);
}

std::string Undeclared(const std::string &Items)
{
  return "<rss version=\"2.0\"><channel>" + Items + "</channel></rss>\n";
}
std::string Item(const std::string &Title) { return "<item><title>" + Title + "</title></item>"; }

// UTF-16LE of an ASCII text, as Expat detects it without a byte order mark.
std::string Utf16Le(const std::string &Ascii)
{
  std::string s;
  for (char c : Ascii)
      s += c, s += '\0';
  return s;
}

std::string Mislabelled(const char *Name) { return "declared " + std::string(Name) + ", but UTF-8: read as UTF-8"; }
std::string FellBack(const char *Name) { return "no encoding declared and not UTF-8: read as " + std::string(Name); }

INSTANTIATE_TEST_SUITE_P(Rules, ParserReading, ::testing::Values(
    ReadingCase{"Latin1OverUtf8", "en_US", Declared("ISO-8859-1", "Aber nat\xC3\xBCrlich!"), 0, {"Aber natürlich!"}, Mislabelled("ISO-8859-1")},
    ReadingCase{"Latin9OverUtf8", "en_US", Declared("ISO-8859-15", "Pr\xC3\xA4sident \xE2\x82\xAC"), 0, {"Präsident €"}, Mislabelled("ISO-8859-15")},
    ReadingCase{"Windows1252OverUtf8", "en_US", Declared("windows-1252", "don\xE2\x80\x99t"), 0, {"don’t"}, Mislabelled("windows-1252")},
    ReadingCase{"AsciiOverUtf8", "en_US", Declared("US-ASCII", "Gr\xC3\xBC\xC3\x9F" "e"), 0, {"Grüße"}, Mislabelled("US-ASCII")},
    ReadingCase{"Latin1Spelling", "en_US", Declared("latin1", "\xC3\xBC"), 0, {"ü"}, Mislabelled("latin1")},
    ReadingCase{"Cp1252Spelling", "en_US", Declared("CP1252", "\xC3\xBC"), 0, {"ü"}, Mislabelled("CP1252")},
    ReadingCase{"Iso8859_15Spelling", "en_US", Declared("iso8859-15", "\xC3\xBC"), 0, {"ü"}, Mislabelled("iso8859-15")},
    // believed
    ReadingCase{"RealLatin1", "en_US", Declared("ISO-8859-1", "Gr\xFC\xDF" "e \x92"), 0, {"Grüße ’"}, ""},
    ReadingCase{"Latin1AllAscii", "en_US", Declared("ISO-8859-1", "plain"), 0, {"plain"}, ""},
    ReadingCase{"OtherSetOverUtf8", "en_US", Declared("ISO-8859-2", "\xC3\xBC"), 0, {"Ăź"}, ""},
    ReadingCase{"Utf8DeclaredOverLatin1", "en_US", Declared("UTF-8", "Gr\xFC\xDF" "e"), -3, {}, ""},
    ReadingCase{"BomOverLatin1", "en_US", "\xEF\xBB\xBF" + Undeclared(Item("Gr\xFC\xDF" "e")), -3, {}, ""},
    ReadingCase{"UndeclaredUtf8", "de_DE", Undeclared(Item("Gr\xC3\xBC\xC3\x9F" "e")), 0, {"Grüße"}, ""},
    ReadingCase{"Utf16WithoutBom", "ru_RU", Utf16Le(Undeclared(Item("A"))), 0, {"A"}, ""},
    // the fallback of the OSD language
    ReadingCase{"English", "en_US", Undeclared(Item("Gr\xFC\xDF" "e \x93q\x94")), 0, {"Grüße “q”"}, FellBack("windows-1252")},
    ReadingCase{"German", "de_DE", "<?xml version=\"1.0\"?>" + Undeclared(Item("Gr\xFC\xDF" "e")), 0, {"Grüße"}, FellBack("windows-1252")},
    ReadingCase{"Russian", "ru_RU", Undeclared(Item("\xCF\xF0\xE8\xE2\xE5\xF2")), 0, {"Привет"}, FellBack("windows-1251")},
    ReadingCase{"Polish", "pl_PL", Undeclared(Item("\xB1\xE6\xEA\xB3")), 0, {"ąćęł"}, FellBack("ISO-8859-2")},
    ReadingCase{"Greek", "el_GR", Undeclared(Item("\xE1\xE2\xE3")), 0, {"αβγ"}, FellBack("ISO-8859-7")},
    ReadingCase{"Japanese", "ja_JP", Undeclared(Item("\x93\xFA\x96\x7B")), 0, {"日本"}, FellBack("Shift_JIS")},
    ReadingCase{"SimplifiedChinese", "zh_CN", Undeclared(Item("\xD6\xD0\xCE\xC4")), 0, {"中文"}, FellBack("GBK")},
    ReadingCase{"TraditionalChinese", "zh_TW", Undeclared(Item("\xA4\xA4\xA4\xE5")), 0, {"中文"}, FellBack("Big5")},
    // the first attempt's items go; a failure of the second is logged once
    ReadingCase{"FirstAttemptsItemsGo", "en_US", Undeclared(Item("One") + Item("Zwei \xFC")), 0, {"One", "Zwei ü"}, FellBack("windows-1252")},
    ReadingCase{"SecondAttemptFails", "en_US", Undeclared(Item("One") + Item("Zwei \xFC") + "<x>"), -3, {"One", "Zwei ü"}, FellBack("windows-1252")}),
    [](const ::testing::TestParamInfo<ReadingCase> &i) { return std::string(i.param.name); });

// feedparser's encoding documents: the multi-byte ones parse (the channel
// title shows in the debug log as read), the sets the handler can't take
// and unknown names fail.
TEST_F(ParserDoc, FeedparserEncodingDocuments)
{
  const struct { const char *file; int rc; } documents[] = {
    { "big5.xml", 0 }, { "euc-kr.xml", 0 }, { "euc-kr-item.xml", 0 }, { "euc-kr-attribute.xml", 0 },
    { "bozo_bogus_encoding.xml", -3 }, { "u16.xml", -3 }, { "utf16.xml", -3 }, { "utf_32.xml", -3 },
    { "utf-32be.xml", -3 }, { "utf-32le-bom.xml", -3 },
    };
  std::string dir = testutil::CorpusPath("feedparser/encoding");
  if (access(dir.c_str(), R_OK) != 0)
     GTEST_SKIP() << dir << " is not there";
  for (const auto &d : documents) {
      logCapture.Lines.clear();
      EXPECT_EQ(Parser.DownloadAndParse(("file://" + dir + "/" + d.file).c_str()), d.rc) << d.file;
      }
  logCapture.Lines.clear();
  ASSERT_EQ(Parser.DownloadAndParse(("file://" + dir + "/euc-kr.xml").c_str()), 0);
  // U+B144 after the white space ahead of the title element
  EXPECT_THAT(ParserLog(LOG_DEBUG), ::testing::Contains(::testing::AllOf(
      ::testing::StartsWith("Deverezu: cParser::EndHandler(): Deverezu title '"), ::testing::EndsWith(" \xEB\x85\x84'"))));
}

// White space and byte order marks ahead of the XML declaration are passed
// over; the copy holds the body as received, and a parse error's line is
// counted in it.
struct LeadCase {
  const char *name;
  std::string lead;
  };
void PrintTo(const LeadCase &C, std::ostream *Os) { *Os << C.name; }

class ParserLead : public ParserDoc, public ::testing::WithParamInterface<LeadCase> {};

const std::string DeclaredFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss><channel><item><title>A</title></item></channel></rss>\n";

TEST_P(ParserLead, DeclarationAfterTheLeadIsRead)
{
  std::string body = GetParam().lead + DeclaredFeed;
  ASSERT_EQ(Parse(body), 0);
  EXPECT_THAT(Titles(), ElementsAre("A"));
  EXPECT_TRUE(testutil::ReadFile(copy) == body) << "the copy differs from the body";
}

TEST_P(ParserLead, ErrorLineCountsTheLead)
{
  std::string lead = GetParam().lead;
  long leadLines = std::count(lead.begin(), lead.end(), '\n');
  ASSERT_EQ(Parse(lead + "<?xml version=\"1.0\"?>\n<rss>\n<oops></rss>\n"), -3);
  EXPECT_THAT(ParserLog(LOG_ERR), ElementsAre("Deverezu: cParser::DownloadAndParse(): Parse error at line " +
                                              std::to_string(3 + leadLines) + ":\nmismatched tag\n"));
}

INSTANTIATE_TEST_SUITE_P(Leads, ParserLead, ::testing::Values(
    LeadCase{"LineBreak", "\n"},
    LeadCase{"CarriageReturnLineBreak", "\r\n"},
    LeadCase{"BlankLines", " \n\t\n  "},
    LeadCase{"ByteOrderMarkThenLineBreak", "\xEF\xBB\xBF\n"},
    LeadCase{"LineBreakThenByteOrderMark", "\n\xEF\xBB\xBF"}),
    [](const ::testing::TestParamInfo<LeadCase> &i) { return std::string(i.param.name); });

struct ParseErrorCase {
  const char *name;
  std::string doc;
  std::string log;
  std::vector<std::string> titles;  // completed before the error
  };
void PrintTo(const ParseErrorCase &C, std::ostream *Os) { *Os << C.name; }

class ParserError : public ParserDoc, public ::testing::WithParamInterface<ParseErrorCase> {};

TEST_P(ParserError, FailsWithTheLogLine)
{
  EXPECT_EQ(Parse(GetParam().doc), -3);
  EXPECT_THAT(ParserLog(LOG_ERR), ElementsAre(GetParam().log));
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(Documents, ParserError, ::testing::Values(
    ParseErrorCase{"MismatchedTagAfterAnItem",
        "<rss><channel>\n<item><title>A</title></item>\n<item><title>B</item>\n</channel></rss>",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 3:\nmismatched tag\n", {"A"}},
    // Only white space and byte order marks are passed over ahead of the
    // declaration.
    ParseErrorCase{"TextAheadOfTheDeclaration", "\nx" + DeclaredFeed,
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 2:\nnot well-formed (invalid token)\n", {}},
    // Items set aside and still open when the parse fails are disposed of
    // (the sanitizer build reports a leak otherwise); the inner item that
    // ended stays listed.
    ParseErrorCase{"MismatchedTagInsideNestedItems",
        "<rss><channel>\n<item><title>A</title><item><title>B</title></item>\n<item><item><oops></item>",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 3:\nmismatched tag\n", {"B"}},
    ParseErrorCase{"NoElementAtAll", "   \n",
        "Deverezu: cParser::DownloadAndParse(): Parse error at line 2:\nno element found\n", {}}),
    [](const ::testing::TestParamInfo<ParseErrorCase> &i) { return std::string(i.param.name); });

TEST_F(ParserDoc, EmptyBodyGivesEmptyListAndNoCopy)
{
  ASSERT_EQ(Parse(Rss("<item><title>Old</title></item>")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  ASSERT_EQ(unlink(copy.c_str()), 0);

  EXPECT_EQ(Parse(""), 0);
  EXPECT_THAT(Titles(), IsEmpty());
  struct stat st;
  EXPECT_NE(stat(copy.c_str(), &st), 0) << "a copy was written for an empty body";
  EXPECT_THAT(ParserLog(LOG_ERR), IsEmpty());
}

// A parse that fails deep inside an item leaves open elements and collected
// text behind; the next call must not see them.
class ParserAfterError : public ParserDoc, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ParserAfterError, StartsClean)
{
  ASSERT_EQ(Parse("<rss><channel><item><title>Stale text <oops></title>"), -3);
  ASSERT_EQ(Parse(GetParam().doc), 0);
  EXPECT_THAT(Titles(), ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(SecondCall, ParserAfterError, ::testing::Values(
    ListingCase{"TextBufferEmpty", "<rss><channel><item><title>Fresh</title></item></channel></rss>", {"Fresh"}},
    // With stale nodes on the stack this item would not be the outermost.
    ListingCase{"StackEmpty", "<item><title>Alone</title></item>", {}}),
    [](const ::testing::TestParamInfo<ListingCase> &i) { return std::string(i.param.name); });

// The document must never make the parser read anything else: neither an
// external DTD nor an external entity (both name a local file here).
TEST_F(ParserDoc, ExternalEntitiesAndDtdAreNotRead)
{
  const std::string secret = scratch / "secret.txt";
  ASSERT_TRUE(testutil::WriteFile(secret, "SECRET"));
  const std::string dtd = scratch / "rss.dtd";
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
TEST_F(ParserDoc, LongElementNamesMatchByPrefix)
{
  std::string longItem = "item" + std::string(3000, 'x');
  std::string longTitle = "title" + std::string(3000, 'y');
  ASSERT_EQ(Parse(Rss("<" + longItem + "><" + longTitle + ">Long</" + longTitle + "></" + longItem + ">")), 0);
  EXPECT_THAT(Titles(), ElementsAre("Long"));
}

} // namespace
