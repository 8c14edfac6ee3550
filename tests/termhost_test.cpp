// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host as a program: script mode with the real plugin library,
// its command line and its errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/testutil.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

using Result = testutil::ProcessResult;

class Termhost : public ::testing::Test {
 protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    config = dir + "/config";
    ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  }

  // Runs build/termhost with Args, standard input from /dev/null; Env
  // entries ("NAME=value") override the environment.
  Result Run(const std::vector<std::string> &Args, const std::vector<std::string> &Env = {})
  {
    std::vector<std::string> argv = Args;
    argv.insert(argv.begin(), testutil::TermhostPath());
    return testutil::Run(argv, dir, Env);
  }

  // A feed list whose first entry is a feed file written here.
  void UseFeed(const std::string &Rss)
  {
    std::string feed = dir + "/feed.xml";
    WriteFile(feed, Rss);
    ASSERT_EQ(mkdir((config + "/plugins").c_str(), 0755), 0);
    WriteFile(config + "/plugins/deverezu.conf", "Test: file://" + feed + "\n");
  }

  testutil::TempDir tmp{"termhost_test"};
  std::string dir, config;
};

// VDR's main menu as a block's lines, the cursor on row Current (0-based).
std::string MainMenu(int Current)
{
  static const char *const rows[] = {
    " 1 Schedule", " 2 Channels", " 3 Timers", " 4 Recordings", " 5 Deverezu", " 6 Setup",
  };
  std::string b = "T:VDR\n";
  for (int i = 0; i < 6; i++)
      b += std::string(i == Current ? "S:" : "I:") + rows[i] + "\n";
  return b;
}

const std::string notFound = "M:info:ConfigFile deverezu.conf not found!\n";
// The loading notice in the status line; only a feed to download shows it.
// Its take-down prints nothing.
const std::string loading = "M:status:Loading Deverezu items ...\n";
const std::string startBlock = "== start\n" + MainMenu(0) + notFound;

TEST_F(Termhost, StartsTheMainMenuWithThePluginsEntry)
{
  Result r = Run({ "-c", config, "--keys", "" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, startBlock);
  // The plugin's configuration directory is made for it.
  struct stat st;
  EXPECT_EQ(stat((config + "/plugins").c_str(), &st), 0);
  // Without --keys and without a terminal it is script mode as well.
  Result bare = Run({ "-c", config });
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out, startBlock);
}

TEST_F(Termhost, PluginMenuIsASubMenuOfTheMainMenuAndMenuTogglesIt)
{
  Result r = Run({ "-c", config, "--keys", "Menu Menu Down:repeat 5 Down:repeat Back Back Ok Menu Down Down Down Down Ok" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, startBlock +
    "== Menu\n"                         // closes the open main menu
    "== Menu\n" + MainMenu(0) +         // opens it anew, cursor on top
    "== Down:repeat\n" + MainMenu(1) +
    "== 5\n"                            // the hotkey opens the plugin's menu
    "T:Select Deverezu item\n"
    "B:Impressum\n"
    "== Down:repeat\n"                  // goes to the plugin's menu
    "T:Select Deverezu item\n"
    "B:Impressum\n"
    "== Back\n" + MainMenu(4) +         // back in the main menu, on its row
    "== Back\n"                         // closes the OSD
    "== Ok\n"                           // nothing open: the key goes nowhere
    "== Menu\n" + MainMenu(0) +
    "== Down\n" + MainMenu(1) +
    "== Down\n" + MainMenu(2) +
    "== Down\n" + MainMenu(3) +
    "== Down\n" + MainMenu(4) +
    "== Ok\n"                           // Ok on the row opens it too
    "T:Select Deverezu item\n"
    "B:Impressum\n");
}

TEST_F(Termhost, BuiltInEntriesOnlySayTheyAreNotAvailable)
{
  // The keys end in the main menu with the cursor on row current; shown is
  // the entry named by the message, empty for none.
  struct Case { const char *keys; int current; const char *shown; };
  const Case cases[] = {
    { "Ok", 0, "Schedule" },
    { "2", 1, "Channels" },
    { "3", 2, "Timers" },
    { "Down Down Down Ok", 3, "Recordings" },
    { "6", 5, "Setup" },
    { "Down 0", 1, "" },                // no row has hotkey 0
    { "Down 7", 1, "" },                // nor one past the last row
    { "Down 9", 1, "" },
  };
  for (const Case &c : cases) {
      Result r = Run({ "-c", config, "-l", "0", "--keys", c.keys });
      SCOPED_TRACE(c.keys);
      EXPECT_EQ(r.status, 0) << r.err;
      std::string keys = c.keys, last = keys.substr(keys.rfind(' ') + 1);
      std::string block = "== " + last + "\n" + MainMenu(c.current);
      if (*c.shown)
         block += std::string("M:info:") + c.shown + ": not available in termhost\n";
      ASSERT_GE(r.out.size(), block.size());
      EXPECT_EQ(r.out.substr(r.out.size() - block.size()), block);
      // No built-in entry opens a menu.
      EXPECT_EQ(r.out.find("T:Select Deverezu item"), std::string::npos);
      }
}

TEST_F(Termhost, OpenStartsWithThePluginsEntryPicked)
{
  Result r = Run({ "-c", config, "--open", "deverezu", "--keys", "Back Back" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
    "== start\n"
    "T:Select Deverezu item\n"
    "B:Impressum\n" + notFound +
    "== Back\n" + MainMenu(4) +         // picked from the main menu
    "== Back\n");
}

TEST_F(Termhost, RowsTextLinesAndEscapesInTheBlocks)
{
  UseFeed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<rss version=\"2.0\"><channel><title>T</title>\n"
          "<item><title>Back\\slash</title><description>first</description></item>\n"
          "<item><title>Second</title><description>the second one</description></item>\n"
          "</channel></rss>\n");
  Result r = Run({ "-c", config, "--keys", "5 Down Ok" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
    "== start\n" + MainMenu(0) +
    "== 5\n"
    "T:Select Deverezu item\n"
    "S:Back\\\\slash\n"
    "I:Second\n"
    "B:Impressum\n" + loading +
    "== Down\n"
    "T:Select Deverezu item\n"
    "I:Back\\\\slash\n"
    "S:Second\n"
    "B:Impressum\n"
    "== Ok\n"
    "T:Deverezu item\n"
    "X:\n"                              // no date
    "X:\n"
    "X:Second\n"
    "X:\n"
    "X:the second one\n"
    "B:Impressum\n");
}

TEST_F(Termhost, ThePluginsStandardOutputGoesToStandardError)
{
  Result r = Run({ "-c", config, "--keys", "5 Blue" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("== Blue\nT:Deverezu-Impressum\nX:"));
  EXPECT_THAT(r.out, Not(HasSubstr("XX: ")));
  EXPECT_THAT(r.err, HasSubstr("XX: "));
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line))
        EXPECT_THAT(line, ::testing::MatchesRegex("(== |[TSIXRGYBM]:).*"));
}

// The OSD language comes from OSDLanguage in DIR/setup.conf, as in VDR,
// and is used when the locale directory has it; the build's own catalogues
// are the default.
TEST_F(Termhost, OsdLanguageFromTheSetupFile)
{
  UseFeed("<rss version=\"2.0\"><channel><item><title>Eins</title></item></channel></rss>\n");
  const std::string empty = dir + "/empty-locale";
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  struct Case { const char *setup; std::vector<std::string> args; std::string title, loading, page; };
  const Case cases[] = {
    { "OSDLanguage = de_DE\n", {}, "Deverezu-Beitrag auswählen", "Deverezu-Beiträge werden geladen ...", "Deverezu-Beitrag" },
    { "OSDLanguage = de_DE\n", { "--charset", "ISO-8859-15" },
      "Deverezu-Beitrag ausw\xe4hlen", "Deverezu-Beitr\xe4ge werden geladen ...", "Deverezu-Beitrag" },
    // The named directory has no German: the texts stay English.
    { "OSDLanguage = de_DE\n", { "--localedir", empty }, "Select Deverezu item", "Loading Deverezu items ...", "Deverezu item" },
    { "OSDLanguage = xx_XX\nOSDMessageTime = 1\n", {}, "Select Deverezu item", "Loading Deverezu items ...", "Deverezu item" },
    { nullptr, {}, "Select Deverezu item", "Loading Deverezu items ...", "Deverezu item" },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.title + (c.args.empty() ? "" : " " + c.args[0]));
      if (c.setup)
         WriteFile(config + "/setup.conf", c.setup);
      else
         unlink((config + "/setup.conf").c_str());
      std::vector<std::string> args = { "-c", config, "--keys", "5 Ok" };
      args.insert(args.end(), c.args.begin(), c.args.end());
      Result r = Run(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out,
        "== start\n" + MainMenu(0) +
        "== 5\nT:" + c.title + "\nS:Eins\nB:Impressum\nM:status:" + c.loading + "\n"
        "== Ok\nT:" + c.page + "\nX:\nX:\nX:Eins\nX:\nX:\nB:Impressum\n");
      }
}

TEST_F(Termhost, BadCommandLinesAreRejectedWithAClearError)
{
  struct Case { std::vector<std::string> args; std::string error; };
  const std::string none = dir + "/none";
  const Case cases[] = {
    { { "--keys", "Up Foo Ok" }, "unknown key 'Foo'" },
    { { "--keys", "up" }, "unknown key 'up'" },
    { { "--keys", "Ok:held" }, "unknown key 'Ok:held'" },
    { { "--keys", ":repeat" }, "unknown key ':repeat'" },
    { { "-P", "nosuch" }, "cannot load plugin 'nosuch'" },
    { { "-L", none }, "plugin directory '" + none + "' does not exist" },
    { { "-L", dir }, "cannot load plugin 'deverezu'" },
    { { "--bogus" }, "unknown option '--bogus'" },
    { { "-l", "7" }, "invalid log level '7'" },
    { { "-l", "x" }, "invalid log level 'x'" },
    { { "-P" }, "needs an argument" },
    { { "stray" }, "unexpected argument 'stray'" },
    { { "--open", "nosuch" }, "plugin 'nosuch' has no main-menu entry to open" },
    { { "--open" }, "needs an argument" },
    { { "--localedir", none }, "locale directory '" + none + "' does not exist" },
  };
  for (const Case &c : cases) {
      std::vector<std::string> args = { "-c", config };
      args.insert(args.end(), c.args.begin(), c.args.end());
      Result r = Run(args);
      SCOPED_TRACE(c.error);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_THAT(r.err, HasSubstr(c.error));
      }
  Result r = Run({ "-c", none });
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("configuration directory '" + none + "' does not exist"));
}

TEST_F(Termhost, LogLinesFollowTheLevelAndTheLogOption)
{
  const std::string info = "info: ConfigFile deverezu.conf not found!";
  const std::string logFile = dir + "/termhost.log";
  struct Case { std::vector<std::string> args; bool onStderr; bool inFile; };
  const Case cases[] = {
    { {}, true, false },
    { { "-l", "2" }, true, false },
    { { "-l", "1" }, false, false },
    { { "--log", logFile }, false, true },
  };
  for (const Case &c : cases) {
      std::remove(logFile.c_str());
      std::vector<std::string> args = { "-c", config, "--keys", "" };
      args.insert(args.end(), c.args.begin(), c.args.end());
      Result r = Run(args);
      SCOPED_TRACE(::testing::PrintToString(c.args));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, startBlock);  // the message shows whatever is logged
      EXPECT_EQ(r.err.find(info) != std::string::npos, c.onStderr) << r.err;
      EXPECT_EQ(ReadFile(logFile).find(info) != std::string::npos, c.inFile);
      }
}

TEST_F(Termhost, CharsetIsHandedToThePlugin)
{
  UseFeed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<rss version=\"2.0\"><channel><title>T</title>\n"
          "<item><title>K\xc3\xa4se</title><description>d</description></item>\n"
          "</channel></rss>\n");
  struct Case { std::vector<std::string> args; std::vector<std::string> env; const char *row; };
  const Case cases[] = {
    { { "--charset", "ISO-8859-15" }, {}, "S:K\xe4se\n" },
    { { "--charset", "UTF-8" }, {}, "S:K\xc3\xa4se\n" },
    { {}, { "LC_ALL=C.UTF-8" }, "S:K\xc3\xa4se\n" },  // the locale's
  };
  for (const Case &c : cases) {
      std::vector<std::string> args = { "-c", config, "--keys", "5" };
      args.insert(args.end(), c.args.begin(), c.args.end());
      Result r = Run(args, c.env);
      SCOPED_TRACE(::testing::PrintToString(c.args));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr(std::string("T:Select Deverezu item\n") + c.row));
      }
}

TEST_F(Termhost, HelpPrintsUsage)
{
  Result r = Run({ "-h" });
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Usage: termhost"));
  EXPECT_THAT(r.out, HasSubstr("--keys"));
}

}  // namespace
