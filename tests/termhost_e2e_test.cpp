// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// End to end: the built terminal host loads the plugin library, reads the
// feed list, fetches feeds from a loopback server and prints what the screen
// shows after each key.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/impressum.h"
#include "support/http_server.h"
#include "support/testutil.h"

namespace {

// The notice as "X:" lines, split at its line feeds.
std::string NoticeLines(void)
{
  std::string lines, text = Impressum;
  for (size_t from = 0;;) {
      size_t to = text.find('\n', from);
      lines += "X:" + text.substr(from, to == std::string::npos ? std::string::npos : to - from) + "\n";
      if (to == std::string::npos)
         return lines;
      from = to + 1;
      }
}

const char *Feed =
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<rss version=\"2.0\">\n<channel>\n<title>Loopback</title>\n"
  "<item>\n<title>Grüße aus Köln</title>\n<link>http://a.example/1</link>\n"
  "<pubDate>Mon, 17 Mar 2025 10:00:00 +0100</pubDate>\n"
  "<description>Text mit &lt;b&gt;fetten&lt;/b&gt; Wörtern.</description>\n</item>\n"
  "<item>\n<title><![CDATA[Zwei & drei]]></title>\n<link>http://a.example/2</link>\n"
  "<pubDate>Tue, 18 Mar 2025 11:30:00 +0100</pubDate>\n"
  "<description><![CDATA[Erste Zeile.]]></description>\n</item>\n"
  "</channel>\n</rss>\n";

// VDR's main menu, the cursor on its first row, and back on the plugin's.
const std::string MainMenu = "T:VDR\nS: 1 Schedule\nI: 2 Channels\nI: 3 Timers\nI: 4 Recordings\nI: 5 Deverezu\nI: 6 Setup\n";
const std::string MainMenuOnPlugin = "T:VDR\nI: 1 Schedule\nI: 2 Channels\nI: 3 Timers\nI: 4 Recordings\nS: 5 Deverezu\nI: 6 Setup\n";
// The loading notice, shown in the status line during the download and
// taken down once the menu is built (a take-down prints nothing).
const std::string Loading = "M:status:Loading Deverezu items ...\n";
const std::string ListHead = "T:Select Deverezu item\n";
const std::string Blue = "B:Impressum\n";

struct E2eCase {
  const char *name;
  const char *list;  // the list file, "URL" standing for the server's base; null: none
  const char *keys;
  std::string out;   // standard output, every block
  };
void PrintTo(const E2eCase &C, std::ostream *Os) { *Os << C.name; }

class TermhostScript : public ::testing::TestWithParam<E2eCase> {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/plugins").c_str(), 0755), 0);
    server.Serve("/feed.xml", testhttp::Response::Ok(Feed));
    server.Serve("/bad.xml", testhttp::Response::Ok("<rss><channel><item><title>Kept</title></item><item></channel></rss>"));
  }
  void TearDown() override
  {
    server.Stop();
  }
  testutil::TempDir tmp{"deverezu-e2e"};
  std::string dir;
  testhttp::Server server;
  };

TEST_P(TermhostScript, PrintsEveryBlock)
{
  const E2eCase &c = GetParam();
  if (c.list) {
     std::string list = c.list;
     for (size_t at; (at = list.find("URL")) != std::string::npos; )
         list.replace(at, 3, server.Url(""));
     ASSERT_TRUE(testutil::WriteFeedList(dir, list));
     }
  testutil::ProcessResult r = testutil::Run({testutil::TermhostPath(), "-c", dir, "-L", BUILD_DIR, "-P", "deverezu", "-l",
                                             "1", "--charset", "UTF-8", "--keys", c.keys}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out) << r.err;
  // The notice's echo goes to standard error, never between the blocks.
  bool noticeShown = std::string(c.keys).find("Blue") != std::string::npos;
  std::string echo = std::string("XX: ") + Impressum + "\n\n\n XXX: " + Impressum + "\n";
  EXPECT_EQ(r.err.find(echo) != std::string::npos, noticeShown);
}

const E2eCase E2eCases[] = {
  {"BrowseAFeed", "Loopback: URL/feed.xml\nSecond: URL/bad.xml\n", "5 Down Ok Blue Ok Ok Back Back",
   "== start\n" + MainMenu +
   "== 5\n" + ListHead + "S:Grüße aus Köln\nI:Zwei & drei\n" + Blue + Loading +
   "== Down\n" + ListHead + "I:Grüße aus Köln\nS:Zwei & drei\n" + Blue +
   "== Ok\nT:Deverezu item\nX:Tue, 18 Mar 2025 11:30:00 +0100\nX:\nX:Zwei & drei\nX:\nX:Erste Zeile.\n" + Blue +
   "== Blue\nT:Deverezu-Impressum\n" + NoticeLines() +
   "== Ok\nT:Deverezu item\nX:Tue, 18 Mar 2025 11:30:00 +0100\nX:\nX:Zwei & drei\nX:\nX:Erste Zeile.\n" + Blue +
   "== Ok\n" + ListHead + "I:Grüße aus Köln\nS:Zwei & drei\n" + Blue +
   "== Back\n" + MainMenuOnPlugin +
   "== Back\n"},
  {"FirstItemPage", "Loopback: URL/feed.xml\n", "5 Ok",
   "== start\n" + MainMenu +
   "== 5\n" + ListHead + "S:Grüße aus Köln\nI:Zwei & drei\n" + Blue + Loading +
   "== Ok\nT:Deverezu item\nX:Mon, 17 Mar 2025 10:00:00 +0100\nX:\nX:Grüße aus Köln\nX:\nX:Text mit fetten Wörtern.\n" + Blue},
  {"FeedNotFound", "Gone: URL/missing.xml\n", "5 Ok Blue",
   "== start\n" + MainMenu +
   "== 5\n" + ListHead + Blue + Loading + "M:error:Can't download Deverezu item!\n" +
   "== Ok\n" + ListHead + Blue +
   "== Blue\nT:Deverezu-Impressum\n" + NoticeLines()},
  {"MalformedFeed", "Bad: URL/bad.xml\n", "5",
   "== start\n" + MainMenu +
   "== 5\n" + ListHead + Blue + Loading + "M:error:Can't parse Deverezu item!\n"},
  {"NoListFile", nullptr, "5 Back",
   "== start\n" + MainMenu + "M:info:ConfigFile deverezu.conf not found!\n" +
   "== 5\n" + ListHead + Blue +
   "== Back\n" + MainMenuOnPlugin},
};

INSTANTIATE_TEST_SUITE_P(Cases, TermhostScript, ::testing::ValuesIn(E2eCases),
                         [](const ::testing::TestParamInfo<E2eCase> &i) { return std::string(i.param.name); });

} // namespace
