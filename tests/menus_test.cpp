// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The three menus as the host runs them: what each shows, which keys open
// and close what, and the messages a failed feed gives.
#include <curl/curl.h>
#include <dlfcn.h>
#include <expat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feed/parser.h"
#include "feedlist/feedlist.h"
#include "host/own/hoststate.h"
#include "menus/impressum.h"
#include "menus/itemsmenu.h"
#include "menus/menuitem.h"
#include "support/testutil.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This file is a test program of its own (see CMakeLists.txt): the two
// functions below replace libcurl's and Expat's for the whole program.

// Fault injection for the one failure a feed cannot cause: while set, no XML
// parser can be created. Otherwise every call goes on to Expat's own.
static bool failParserCreate = false;
// Being defined in the test program itself, this function is the one the dynamic linker picks for
// calls to XML_ParserCreate, ahead of the one in a shared Expat library. The signature and the C
// linkage must match Expat's for that to work.
extern "C" XML_Parser XML_ParserCreate(const XML_Char *Encoding)
{
  if (failParserCreate)
     return NULL;
  using Create = XML_Parser (*)(const XML_Char *);
  // RTLD_NEXT finds the next definition after this one; an ordinary lookup by name could return
  // this very function and recurse without end. The static keeps the result, so the lookup runs
  // once.
  static Create real = (Create)dlsym(RTLD_NEXT, "XML_ParserCreate");
  return real(Encoding);
}

// The status line as each transfer found it when it began.
static std::vector<std::string> statusAtTransfer;
// Takes the place of libcurl's function in the same way as XML_ParserCreate above. It adds one
// entry per transfer, so an empty statusAtTransfer also proves that nothing was fetched.
extern "C" CURLcode curl_easy_perform(CURL *Curl)
{
  // Read before the transfer runs: afterwards the status line could already have been changed or
  // taken down.
  statusAtTransfer.push_back(hoststate::StatusLine());
  using Perform = CURLcode (*)(CURL *);
  static Perform real = (Perform)dlsym(RTLD_NEXT, "curl_easy_perform");
  return real(Curl);
}

namespace hoststate {
static bool operator==(const TextItemNote &A, const TextItemNote &B)
{
  return A.hasText == B.hasText && A.text == B.text && A.scroll == B.scroll;
}
static void PrintTo(const TextItemNote &N, std::ostream *Os)
{
  *Os << "{" << (N.hasText ? "\"" + N.text + "\"" : std::string("null")) << ", " << N.scroll << "}";
}
} // namespace hoststate

namespace {

using hoststate::Message;
using hoststate::TextItemNote;

const Message Loading{mtStatus, "Loading Deverezu items ...", 0};
const Message TakeDown{mtStatus, "", 0, true};

const hoststate::Screen &Screen(void) { return hoststate::CurrentScreen(); }

// Three listed items around one with neither title nor description, which is
// not listed: row n must still open the n-th listed item.
const char *ThreeItems =
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  "<rss version=\"2.0\"><channel><title>Channel</title>"
  "<item><title>First</title><link>http://a.example/1</link>"
  "<pubDate>Mon, 17 Mar 2025 10:00:00 +0100</pubDate><description>One.</description></item>"
  "<item><link>http://a.example/untitled</link></item>"
  "<item><title>Second</title><link>http://a.example/2</link>"
  "<pubDate>Tue, 18 Mar 2025 11:00:00 +0100</pubDate><description>Two.</description></item>"
  "<item><title>Third</title><link>http://a.example/3</link>"
  "<pubDate>Wed, 19 Mar 2025 12:00:00 +0100</pubDate><description>Three.</description></item>"
  "</channel></rss>";

const char *OtherFeed =
  "<rss version=\"2.0\"><channel><item><title>Other</title></item></channel></rss>";

class Menus : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    copyAt.emplace(dir + "/copy.vdr");
    hoststate::SetScreenLines(4);
    hoststate::Reset();
  }
  void TearDown() override
  {
    loop.Close();
    static_cast<cListBase &>(DeverezuItems).Clear();
    Parser.items.Clear();
    hoststate::SetScreenLines(10);
    hoststate::Reset();
  }
  std::string Write(const std::string &Name, const std::string &Content)
  {
    std::string path = dir + "/" + Name;
    EXPECT_TRUE(testutil::WriteFile(path, Content));
    return path;
  }
  std::string FeedUrl(const std::string &Name, const std::string &Content)
  {
    return "file://" + Write(Name, Content);
  }
  // Fills the feed list with the given entry lines.
  void List(const std::string &Lines)
  {
    ASSERT_TRUE(DeverezuItems.Load(Write("deverezu.conf", Lines).c_str()));
  }
  void OpenItems(void)
  {
    hoststate::Reset();
    statusAtTransfer.clear();
    loop.Open(new cDeverezuItemsMenu);
  }
  testutil::TempDir tmp{"deverezu-menus"};
  std::string dir;
  std::optional<testutil::CopyFileAt> copyAt;
  testutil::LogCapture log;
  hoststate::MenuLoop loop;
  };

TEST_F(Menus, ListShowsTheTitlesOfTheFirstFeedOnly)
{
  List("Main: " + FeedUrl("main.xml", ThreeItems) + "\nOther: " + FeedUrl("other.xml", OtherFeed) + "\n");
  OpenItems();
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_THAT(Screen().rows, ElementsAre("First", "Second", "Third"));
  EXPECT_EQ(Screen().current, 0);
  EXPECT_EQ(Screen().buttons[3], "Impressum");
  EXPECT_EQ(Screen().buttons[0] + Screen().buttons[1] + Screen().buttons[2], "");
  // The loading notice is up while the feed downloads, gone with the list.
  EXPECT_THAT(statusAtTransfer, ElementsAre("Loading Deverezu items ..."));
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, TakeDown));
  EXPECT_EQ(hoststate::StatusLine(), "");
}

TEST_F(Menus, RowNOpensTheNthListedItemAndOkComesBack)
{
  List("Main: " + FeedUrl("main.xml", ThreeItems) + "\n");
  const char *pages[] = {
    "Mon, 17 Mar 2025 10:00:00 +0100\n\nFirst\n\nOne.",
    "Tue, 18 Mar 2025 11:00:00 +0100\n\nSecond\n\nTwo.",
    "Wed, 19 Mar 2025 12:00:00 +0100\n\nThird\n\nThree.",
  };
  for (int n = 0; n < 3; n++) {
      OpenItems();
      for (int i = 0; i < n; i++)
          loop.Key(kDown);
      EXPECT_EQ(loop.Key(kOk), osContinue);
      EXPECT_EQ(Screen().title, "Deverezu item") << n;
      EXPECT_EQ(Screen().text, pages[n]) << n;
      EXPECT_FALSE(Screen().fixedFont);
      EXPECT_EQ(Screen().buttons[3], "Impressum");
      // Ok on the page goes back to the list, with the same row current.
      EXPECT_EQ(loop.Key(kOk), osContinue);
      ASSERT_TRUE(loop.IsOpen());
      EXPECT_EQ(Screen().title, "Select Deverezu item");
      EXPECT_THAT(Screen().rows, ElementsAre("First", "Second", "Third"));
      EXPECT_EQ(Screen().current, n);
      }
}

struct FailureCase {
  const char *name;
  const char *file;     // feed file content, or null for a missing file
  const char *message;  // the one error message, or null for none
  bool noParser;        // XML_ParserCreate fails
  std::vector<std::string> errors;  // the plugin's error log lines, byte for byte
  };
void PrintTo(const FailureCase &C, std::ostream *Os) { *Os << C.name; }

class MenuFailures : public Menus, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MenuFailures, LeaveTheListWithoutRowsAndTheBlueKeyWorking)
{
  const FailureCase &c = GetParam();
  std::string url = c.file ? FeedUrl("feed.xml", c.file) : "file://" + dir + "/missing.xml";
  List("Feed: " + url + "\n");
  failParserCreate = c.noParser;
  OpenItems();
  failParserCreate = false;
  // The notice is up during the transfer and taken down once the menu is
  // built; the error stays an error message for the host's default time.
  EXPECT_THAT(statusAtTransfer, ElementsAre("Loading Deverezu items ..."));
  if (c.message)
     EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, Message{mtError, c.message, 0}, TakeDown));
  else
     EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, TakeDown));
  // The plugin's error lines, then the host's for its error message.
  std::vector<std::string> errors = c.errors;
  if (c.message)
     errors.push_back(std::string("ERROR: ") + c.message);
  EXPECT_EQ(log.Texts(LOG_ERR), errors);
  EXPECT_EQ(hoststate::StatusLine(), "");
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_THAT(Screen().rows, IsEmpty());
  EXPECT_EQ(Screen().buttons[3], "Impressum");
  // Ok without a row does nothing.
  EXPECT_EQ(loop.Key(kOk), osContinue);
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(loop.Key(kBlue), osContinue);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Screen().title, "Deverezu-Impressum");
}

const FailureCase FailureCases[] = {
  {"Unreachable", nullptr, "Can't download Deverezu item!", false,
   {"Deverezu: cParser::DownloadAndParse(): couldn't download the stream"}},
  // The item before the error stays in the parser's list but gets no row.
  {"NotWellFormed", "<rss><channel><item><title>Kept</title></item><item></channel></rss>", "Can't parse Deverezu item!", false,
   {"Deverezu: cParser::DownloadAndParse(): Parse error at line 1:\nmismatched tag\n"}},
  {"NoTitledItem", "<rss><channel><item><link>http://a.example/</link></item></channel></rss>", nullptr, false, {}},
  {"EmptyBody", "", nullptr, false, {}},
  {"NoXmlParser", ThreeItems, "Unknown error!", true,
   {"Deverezu: cParser::DownloadAndParse(): couldn't allocate memory for parser"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MenuFailures, ::testing::ValuesIn(FailureCases),
                         [](const ::testing::TestParamInfo<FailureCase> &i) { return std::string(i.param.name); });

TEST_F(Menus, EmptyFeedListFetchesNothingAndShowsNoMessage)
{
  // Items of an earlier download stay: nothing is fetched.
  List("Main: " + FeedUrl("main.xml", ThreeItems) + "\n");
  ASSERT_EQ(Parser.DownloadAndParse(DeverezuItems.First()->Url()), 0);
  static_cast<cListBase &>(DeverezuItems).Clear();
  OpenItems();
  EXPECT_EQ(Parser.items.Count(), 3);
  EXPECT_THAT(statusAtTransfer, IsEmpty());
  EXPECT_THAT(hoststate::Messages(), IsEmpty());
  EXPECT_THAT(Screen().rows, IsEmpty());
  EXPECT_EQ(Screen().buttons[3], "Impressum");
  EXPECT_EQ(loop.Key(kOk), osContinue);
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_EQ(loop.Key(kBack), osBack);
  EXPECT_FALSE(loop.IsOpen());
}

TEST_F(Menus, HeldOkAndBlueDoNothing)
{
  List("Main: " + FeedUrl("main.xml", ThreeItems) + "\n");
  OpenItems();
  EXPECT_EQ(loop.Key(eKeys(kOk | k_Repeat)), osContinue);
  EXPECT_EQ(loop.Key(eKeys(kBlue | k_Repeat)), osContinue);
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_THAT(Screen().rows, ElementsAre("First", "Second", "Third"));

  loop.Key(kOk);
  ASSERT_EQ(Screen().title, "Deverezu item");
  EXPECT_EQ(loop.Key(eKeys(kOk | k_Repeat)), osContinue);
  EXPECT_EQ(loop.Key(eKeys(kBlue | k_Repeat)), osContinue);
  EXPECT_EQ(Screen().title, "Deverezu item");
}

TEST_F(Menus, BlueOpensTheNoticeFromTheListAndFromThePage)
{
  List("Main: " + FeedUrl("main.xml", ThreeItems) + "\n");
  OpenItems();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(loop.Key(kBlue), osContinue);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Screen().title, "Deverezu-Impressum");
  EXPECT_EQ(Screen().text, Impressum);
  EXPECT_THAT(Screen().rows, IsEmpty());
  EXPECT_EQ(loop.Key(kBack), osContinue);
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_THAT(Screen().rows, ElementsAre("First", "Second", "Third"));

  loop.Key(kDown);
  loop.Key(kOk);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(loop.Key(kBlue), osContinue);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Screen().title, "Deverezu-Impressum");
  EXPECT_EQ(Screen().text, Impressum);
  // Ok closes the notice, then the page, back to the list.
  EXPECT_EQ(loop.Key(kOk), osContinue);
  EXPECT_EQ(Screen().title, "Deverezu item");
  EXPECT_EQ(Screen().text, "Tue, 18 Mar 2025 11:00:00 +0100\n\nSecond\n\nTwo.");
  EXPECT_EQ(loop.Key(kBack), osContinue);
  EXPECT_EQ(Screen().title, "Select Deverezu item");
  EXPECT_EQ(Screen().current, 1);
}

// --- The item page on its own ---------------------------------------------------

TEST_F(Menus, PageTextIsDateTitleDescriptionWithBlankLinesBetween)
{
  // The separators stay even when all parts are empty, which leaves four newlines. The link never
  // shows up in the text.
  struct { const char *date, *title, *link, *description, *text; } cases[] = {
    {"Mon, 17 Mar 2025", "A title", "http://a.example/", "Some text.",
     "Mon, 17 Mar 2025\n\nA title\n\nSome text."},
    {"", "", "", "", "\n\n\n\n"},
    {"", "Only a title", "http://a.example/", "", "\n\nOnly a title\n\n"},
  };
  for (const auto &c : cases) {
      hoststate::Reset();
      std::string title = c.title;  // the page keeps its own copy
      loop.Open(new cDeverezuMenuItem(c.date, &title[0], c.link, c.description));
      // Overwrites the caller's buffer while the page is open; a page that had kept the pointer
      // could now show "x" characters.
      title.assign(title.size(), 'x');
      EXPECT_EQ(Screen().title, "Deverezu item");
      EXPECT_EQ(Screen().text, c.text);
      EXPECT_THAT(hoststate::TextItemNotes(), ::testing::Contains(TextItemNote{true, c.text, false}));
      EXPECT_EQ(loop.Key(kOk), osBack);
      EXPECT_FALSE(loop.IsOpen());
      }
}

TEST_F(Menus, ArrowsScrollThePageTextUpOnlyForUp)
{
  std::string description;
  // With date, title and the two blank lines the page has 4 + 20 = 24 lines, so the largest offset
  // below, 10, stays clear of the end.
  for (int i = 1; i <= 20; i++)
      description += "line " + std::to_string(i) + (i < 20 ? "\n" : "");
  loop.Open(new cDeverezuMenuItem("date", "title", "", description.c_str()));
  // Drops the note made when the page was opened, so that the count after the loop covers the keys
  // alone.
  hoststate::TextItemNotes().clear();
  // Four text lines a page (set up in the fixture).
  struct { eKeys key; int offset; bool scrollUp; } steps[] = {
    {kDown, 1, false},
    {eKeys(kDown | k_Repeat), 2, false},
    {kRight, 6, false},
    {eKeys(kRight | k_Repeat), 10, false},
    {kUp, 9, true},
    {eKeys(kUp | k_Repeat), 8, true},
    {kLeft, 4, false},
    {eKeys(kLeft | k_Repeat), 0, false},
  };
  // The offsets build on each other: 0+1+1 = 2, +4+4 = 10, -1-1 = 8, -4-4 = 0. The order of the
  // rows therefore matters.
  for (const auto &s : steps) {
      EXPECT_EQ(loop.Key(s.key), osContinue) << s.key;
      EXPECT_EQ(Screen().textOffset, s.offset) << s.key;
      ASSERT_FALSE(hoststate::TextItemNotes().empty());
      // The extra parentheses keep the macro from splitting its arguments at the commas inside the
      // braces. A scrolling note carries no text, only the direction.
      EXPECT_EQ(hoststate::TextItemNotes().back(), (TextItemNote{false, "", s.scrollUp})) << s.key;
      }
  EXPECT_EQ(hoststate::TextItemNotes().size(), sizeof(steps) / sizeof(steps[0]));
  EXPECT_EQ(loop.Key(kBack), osBack);
  EXPECT_FALSE(loop.IsOpen());
}

TEST_F(Menus, PageTakesTheArrowsEvenWithTheNoticeOnTop)
{
  loop.Open(new cDeverezuMenuItem("date", "title", "", "text"));
  ::testing::internal::CaptureStdout();
  loop.Key(kBlue);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(Screen().title, "Deverezu-Impressum");
  hoststate::TextItemNotes().clear();
  // The notice's own page would report Left as scrolling up; the item page
  // does not, which shows who took the key.
  EXPECT_EQ(loop.Key(kDown), osContinue);
  EXPECT_EQ(loop.Key(kLeft), osContinue);
  EXPECT_THAT(hoststate::TextItemNotes(), ElementsAre(TextItemNote{false, "", false}, TextItemNote{false, "", false}));
  EXPECT_EQ(Screen().title, "Deverezu-Impressum");
  EXPECT_EQ(Screen().text, Impressum);
  // The first Down moved the notice's text to offset 1 and Left took it back to 0, so this Down
  // must give 1 again: the arrows move the text that is on the screen.
  EXPECT_EQ(loop.Key(kDown), osContinue);
  EXPECT_EQ(Screen().textOffset, 1);
}

// --- The notice -------------------------------------------------------------------

TEST_F(Menus, NoticeHasFourParagraphsIn1529Bytes)
{
  std::string text = Impressum;
  EXPECT_EQ(text.size(), 1529u);
  std::vector<std::string> paragraphs = testutil::Paragraphs(text);
  ASSERT_EQ(paragraphs.size(), 4u);
  for (const std::string &p : paragraphs) {
      EXPECT_EQ(p.find('\n'), std::string::npos) << p;
      EXPECT_FALSE(p.empty() || isspace((unsigned char)p.front()) || isspace((unsigned char)p.back())) << p;
      }
  EXPECT_THAT(paragraphs[0], ::testing::HasSubstr("press law"));
  EXPECT_THAT(paragraphs[1], ::testing::HasSubstr("without warranty"));
  EXPECT_THAT(paragraphs[2], ::testing::HasSubstr("Articles 4 to 6 of Regulation (EU) 2022/2065"));
  EXPECT_THAT(paragraphs[2], ::testing::HasSubstr("Article 8"));
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("TMG")));
  EXPECT_THAT(paragraphs[3], ::testing::HasSubstr("outside vendors"));
}

TEST_F(Menus, NoticePageShowsTheTextAndEchoesIt)
{
  ::testing::internal::CaptureStdout();
  // The capture has to surround Open, as the echo is printed while the page is being opened.
  loop.Open(new cDeverezuImpressumMenu);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string("XX: ") + Impressum + "\n\n\n XXX: " + Impressum + "\n");
  EXPECT_EQ(Screen().title, "Deverezu-Impressum");
  EXPECT_EQ(Screen().text, Impressum);
  EXPECT_FALSE(Screen().fixedFont);
  // No list lies beneath the notice here, so Ok closes the last menu and gives osBack.
  EXPECT_EQ(loop.Key(kOk), osBack);
  EXPECT_FALSE(loop.IsOpen());
}

} // namespace
