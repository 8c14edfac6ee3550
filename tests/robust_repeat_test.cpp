// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Repetition and key abuse: opening the menu again and again must not grow
// the process, and no key sequence may crash the host or keep a menu open.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "plugin/deverezu.h"
#include "support/blocks.h"
#include "support/feeds.h"
#include "support/memory.h"
#include "support/testutil.h"


namespace {

class Repeat : public ::testing::Test {
protected:
  void SetUp() override
  {
    savedLevel = SysLogLevel;
    SysLogLevel = 0;  // nothing formatted or kept per opening
    copyAt.emplace(scratch / "copy.vdr");
    cCharSetConv::SetSystemCharacterTable(nullptr);
    ASSERT_TRUE(testutil::WriteFile(scratch / "max.xml", testutil::MaxFeed()));
    ASSERT_TRUE(testutil::WriteFeedList(scratch / "conf", "Feed: " + testutil::FileUrl(scratch / "max.xml") + "\n"));
    cPlugin::SetConfigDirectory((scratch / "conf").c_str());
    ASSERT_TRUE(plugin.Start());
  }
  void TearDown() override
  {
    SysLogLevel = savedLevel;
    Parser.items.Clear();
    hoststate::Reset();
  }

  // One opening as a user does it: the list, the first item's page, scroll,
  // the notice from the page, and Back until the OSD is closed.
  void OpenOnce(void)
  {
    hoststate::MenuLoop loop;
    loop.Open(plugin.MainMenuAction());
    ASSERT_TRUE(loop.IsOpen());
    ASSERT_GT(Parser.items.Count(), 300);
    loop.Key(kDown);
    loop.Key(kOk);
    loop.Key(kDown);
    {
      // The notice page echoes its text on standard output; not here.
      fflush(stdout);
      int saved = dup(1), null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      loop.Key(kBlue);
      fflush(stdout);
      dup2(saved, 1);
      close(saved);
      close(null);
    }
    for (int i = 0; i < 3; i++)
        loop.Key(kBack);
    ASSERT_FALSE(loop.IsOpen());
    // The host's own records of messages and notes are not ours to count.
    hoststate::Reset();
  }

  testutil::TempDir scratch{"deverezu-robust"};
  std::optional<testutil::CopyFileAt> copyAt;
  cPluginDeverezuReader plugin;
  int savedLevel = 3;
  };

// A thousand openings hold no more heap than ten: a leak of more than about
// 130 bytes an opening shows; the allocator's caches hold the same after ten
// openings as after a thousand.
TEST_F(Repeat, ThousandOpeningsOfTheMaxFeedDoNotGrowTheHeap)
{
  if (testutil::Sanitized)
     GTEST_SKIP() << "AddressSanitizer's allocator keeps no mallinfo2 figures; there LeakSanitizer checks the openings (FiftyOpeningsLeakNothing)";
  for (int i = 0; i < 10; i++)
      ASSERT_NO_FATAL_FAILURE(OpenOnce());
  size_t after10 = testutil::HeapBytes();
  for (int i = 10; i < 1000; i++)
      ASSERT_NO_FATAL_FAILURE(OpenOnce());
  size_t after1000 = testutil::HeapBytes();
  printf("heap in use: %zu bytes after 10 openings, %zu after 1000\n", after10, after1000);
  EXPECT_LE(after1000, after10 + 128 * 1024) << "990 openings left " << (after1000 - after10) << " bytes allocated";
}

TEST_F(Repeat, FiftyOpeningsLeakNothing)
{
  for (int i = 0; i < 5; i++)
      ASSERT_NO_FATAL_FAILURE(OpenOnce());
  Parser.items.Clear();
  if (testutil::Sanitized) {
     for (int i = 5; i < 50; i++)
         ASSERT_NO_FATAL_FAILURE(OpenOnce());
     Parser.items.Clear();
     EXPECT_TRUE(testutil::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
     return;
     }
  // Without LeakSanitizer, count the heap in use. glibc's per-thread cache
  // keeps up to 7 freed chunks of each small size counted as in use (about
  // 240 KB at most), so a small drift is no leak; anything the openings
  // could drop (an item list, a download buffer, a menu's rows, the
  // description's working buffer) costs 16 KB or more each time, over
  // 700 KB in all.
  size_t before = testutil::HeapBytes();
  for (int i = 5; i < 50; i++)
      ASSERT_NO_FATAL_FAILURE(OpenOnce());
  Parser.items.Clear();
  size_t after = testutil::HeapBytes();
  printf("heap in use: %zu bytes after 5 openings, %zu after 50\n", before, after);
  EXPECT_LE(after, before + 512 * 1024) << "45 openings left " << (after - before) << " bytes allocated";
}

// 10,000 random keys (fixed seed) through the terminal host on a real feed:
// no crash, every key answered with a block, and a few Backs close all.
TEST(KeyAbuse, RandomKeysNeverCrashAndBackClosesEverything)
{
  testutil::TempDir scratch{"deverezu-robust"};
  std::string feed = testutil::CorpusPath("real/rss-parser/guardian.rss");
  if (access(feed.c_str(), R_OK) != 0) {
     printf("corpus feed %s absent: using a generated feed\n", feed.c_str());
     feed = scratch / "max.xml";
     testutil::WriteFile(feed, testutil::MaxFeed());
     }
  ASSERT_TRUE(testutil::WriteFeedList(scratch / "conf", "Feed: " + testutil::FileUrl(feed) + "\n"));

  static const char *names[] = {"Up", "Down", "Menu", "Ok",  "Back", "Left", "Right", "Red", "Green", "Yellow", "Blue",
                                "0",  "1",    "2",    "3",   "4",    "5",    "6",     "7",   "8",     "9"};
  const int NameCount = sizeof(names) / sizeof(names[0]);
  std::mt19937 rng(20240601);
  std::vector<std::string> keys;
  std::string script;
  for (int i = 0; i < 10000; i++) {
      std::string k = names[rng() % NameCount];
      if (rng() % 4 == 0)
         k += ":repeat";
      keys.push_back(k);
      }
  // The deepest stack is the main menu, the list, an item page and the
  // notice: four Backs close it.
  for (int i = 0; i < 4; i++)
      keys.push_back("Back");
  for (const std::string &k : keys)
      script += (script.empty() ? "" : " ") + k;

  std::string termhost = std::string(BUILD_DIR) + "/termhost";
  ASSERT_EQ(access(termhost.c_str(), X_OK), 0) << termhost << " not built";
  testutil::ProcessResult r = testutil::Run(
      {termhost, "-c", scratch / "conf", "-L", BUILD_DIR, "-P", "deverezu", "-l", "0", "--keys", script},
      scratch.Path(), {}, 600);
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
  std::vector<testutil::Block> blocks = testutil::Blocks(r.out);
  ASSERT_EQ(blocks.size(), keys.size() + 1);
  EXPECT_EQ(blocks[0].head, "start");
  int opened = 0;
  for (size_t i = 0; i < keys.size(); i++) {
      ASSERT_EQ(blocks[i + 1].head, keys[i]) << "block " << i + 1;
      for (const std::string &line : blocks[i + 1].lines)
          if (line == "T:Select Deverezu item")
             opened++;
      }
  printf("%d of %zu blocks show the item list\n", opened, keys.size());
  EXPECT_GT(opened, 0) << "the random keys never reached the plugin's menu";
  for (const std::string &line : blocks.back().lines)
      EXPECT_NE(line.rfind("T:", 0), 0u) << "a menu is still open after four Backs: " << line;
}

} // namespace
