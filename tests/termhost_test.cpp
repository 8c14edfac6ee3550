// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host as a program: script mode with the real plugin library,
// its command line and its errors, and the screen it draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/blocks.h"
#include "support/testutil.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testutil::Block;
using testutil::Blocks;
using testutil::ReadFile;
using testutil::Unescape;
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
    ASSERT_TRUE(testutil::WriteFeedList(config, "Test: file://" + feed + "\n"));
  }

  testutil::TempDir tmp{"termhost_test"};
  std::string dir, config;
  // For a test whose expected texts are UTF-8: termhost takes its system
  // character set from the locale, which is the caller's otherwise.
  const std::vector<std::string> utf8Locale = { "LC_ALL=C.UTF-8" };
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

const std::string NotFound = "M:info:ConfigFile deverezu.conf not found!\n";
// The loading notice in the status line; only a feed to download shows it.
// Its take-down prints nothing.
const std::string Loading = "M:status:Loading Deverezu items ...\n";
const std::string StartBlock = "== start\n" + MainMenu(0) + NotFound;

TEST_F(Termhost, StartsTheMainMenuWithThePluginsEntry)
{
  Result r = Run({ "-c", config, "--keys", "" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, StartBlock);
  // The plugin's configuration directory is made for it.
  struct stat st;
  EXPECT_EQ(stat((config + "/plugins").c_str(), &st), 0);
  // Without --keys and without a terminal it is script mode as well.
  Result bare = Run({ "-c", config });
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out, StartBlock);
}

TEST_F(Termhost, PluginMenuIsASubMenuOfTheMainMenuAndMenuTogglesIt)
{
  Result r = Run({ "-c", config, "--keys", "Menu Menu Down:repeat 5 Down:repeat Back Back Ok Menu Down Down Down Down Ok" });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, StartBlock +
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
    "B:Impressum\n" + NotFound +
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
    "B:Impressum\n" + Loading +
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
      // The expected texts are UTF-8 unless --charset says otherwise.
      Result r = Run(args, utf8Locale);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out,
        "== start\n" + MainMenu(0) +
        "== 5\nT:" + c.title + "\nS:Eins\nB:Impressum\nM:status:" + c.loading + "\n"
        "== Ok\nT:" + c.page + "\nX:\nX:\nX:Eins\nX:\nX:\nB:Impressum\n");
      }
}

// In French, Italian and Polish as in German: the list's, the item page's
// and the legal notice's titles, the blue label and the messages are the
// catalogue's; the notice's text stays English.
TEST_F(Termhost, OsdLanguagesOtherThanGermanShowTheirCatalogues)
{
  UseFeed("<rss version=\"2.0\"><channel><item><title>Eins</title></item></channel></rss>\n");
  struct Case { const char *locale; std::string list, blue, loading, page, notice, error; };
  const Case cases[] = {
    { "fr_FR", "Sélectionner l'article Deverezu", "Mentions légales", "Chargement des articles Deverezu ...",
      "Article Deverezu", "Deverezu - Mentions légales", "Impossible de télécharger les articles Deverezu !" },
    { "it_IT", "Seleziona articolo Deverezu", "Note legali", "Caricamento articoli Deverezu ...",
      "Articolo Deverezu", "Deverezu - Note legali", "Impossibile scaricare gli articoli Deverezu!" },
    { "pl_PL", "Wybierz artykuł Deverezu", "Nota prawna", "Wczytuję artykuły Deverezu ...",
      "Artykuł Deverezu", "Deverezu - Nota prawna", "Nie można pobrać artykułów Deverezu!" },
  };
  const std::string list = config + "/plugins/deverezu.conf", feeds = ReadFile(list);
  for (const Case &c : cases) {
      SCOPED_TRACE(c.locale);
      WriteFile(config + "/setup.conf", std::string("OSDLanguage = ") + c.locale + "\n");
      WriteFile(list, feeds);
      Result r = Run({ "-c", config, "--keys", "5 Ok Blue" }, utf8Locale);
      EXPECT_EQ(r.status, 0) << r.err;
      const std::string shown =
        "== start\n" + MainMenu(0) +
        "== 5\nT:" + c.list + "\nS:Eins\nB:" + c.blue + "\nM:status:" + c.loading + "\n"
        "== Ok\nT:" + c.page + "\nX:\nX:\nX:Eins\nX:\nX:\nB:" + c.blue + "\n"
        "== Blue\nT:" + c.notice + "\nX:Responsible for the content under German press law: ";
      EXPECT_EQ(r.out.substr(0, shown.size()), shown);

      WriteFile(list, "Test: file://" + dir + "/missing.xml\n");
      r = Run({ "-c", config, "--keys", "5" }, utf8Locale);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "== start\n" + MainMenu(0) +
                       "== 5\nT:" + c.list + "\nB:" + c.blue + "\nM:status:" + c.loading + "\n"
                       "M:error:" + c.error + "\n");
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
    { { "-l", "4" }, "invalid log level '4'" },
    { { "-l", "7" }, "invalid log level '7'" },
    { { "-l", "x" }, "invalid log level 'x'" },
    { { "-P" }, "needs an argument" },
    { { "stray" }, "unexpected argument 'stray'" },
    { { "--open", "nosuch" }, "plugin 'nosuch' has no main-menu entry to open" },
    { { "--open" }, "needs an argument" },
    { { "--localedir", none }, "locale directory '" + none + "' does not exist" },
    // Every title would convert to nothing.
    { { "--charset", "NO-SUCH-SET" }, "unknown character set 'NO-SUCH-SET'" },
    { { "--screen", "80" }, "invalid screen size '80'" },
    { { "--screen", "80x" }, "invalid screen size '80x'" },
    { { "--screen", "x24" }, "invalid screen size 'x24'" },
    { { "--screen", "9x24" }, "invalid screen size '9x24'" },
    { { "--screen", "80x3" }, "invalid screen size '80x3'" },
    { { "--screen", "80x24x" }, "invalid screen size '80x24x' (WxH, 10x4 to 1000x1000)" },
    { { "--screen", "1001x24" }, "invalid screen size '1001x24'" },
    // A resize is told as a bad size, in the words --screen has.
    { { "--screen", "80x24", "--keys", "Size:80x2" }, "invalid screen size '80x2' (WxH, 10x4 to 1000x1000) in key 'Size:80x2'" },
    { { "--keys", "Ok Size:5x3" }, "invalid screen size '5x3' (WxH, 10x4 to 1000x1000) in key 'Size:5x3'" },
    { { "--keys", "Size:" }, "invalid screen size '' (WxH, 10x4 to 1000x1000) in key 'Size:'" },
    { { "--keys", "size:40x10" }, "unknown key 'size:40x10'" },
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
      EXPECT_EQ(r.out, StartBlock);  // the message shows whatever is logged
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
    { {}, utf8Locale, "S:K\xc3\xa4se\n" },  // the locale's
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

TEST_F(Termhost, HelpTellsOptionsListFileAndKeys)
{
  Result r = Run({ "-h" });
  EXPECT_EQ(r.status, 0);
  for (const char *part : { "Usage: termhost", "--keys", "--screen WxH", "DIR/plugins/deverezu.conf",
                            "\"Name: URL\"", "PgUp/PgDn", "Home/End", "Size:WxH", "q = quit",
                            "-P \"NAME [ARGS]\"", "(10x4 to 1000x1000", "exit status 2" })
      EXPECT_THAT(r.out, HasSubstr(part));
}

// --- The screen as drawn (--screen) -------------------------------------------------

// A block of script output: its head, its other lines and its P: lines
// (unescaped).
// A line of UTF-8 text as a terminal shows it: its characters, each with
// its columns; false when one is not printable at all.
bool Glyphs(const std::string &Utf8, std::vector<std::pair<std::wstring, int>> *Glyphs)
{
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  locale_t saved = uselocale(utf8);
  std::wstring w(Utf8.size() + 1, L'\0');
  size_t n = mbstowcs(&w[0], Utf8.c_str(), w.size());
  bool ok = n != size_t(-1);
  for (size_t i = 0; ok && i < n; i++) {
      int c = wcwidth(w[i]);
      if (c < 0)
         ok = false;
      else if (c == 0 && !Glyphs->empty())
         Glyphs->back().first += w[i];
      else
         Glyphs->push_back({ std::wstring(1, w[i]), c });
      }
  uselocale(saved);
  return ok;
}

int Width(const std::string &Utf8)
{
  std::vector<std::pair<std::wstring, int>> g;
  if (!Glyphs(Utf8, &g))
     return -1;
  int n = 0;
  for (const auto &x : g)
      n += x.second;
  return n;
}

// Columns [From, To) of a line, blanks at the end dropped.
std::string Cut(const std::string &Utf8, int From, int To)
{
  std::vector<std::pair<std::wstring, int>> g;
  Glyphs(Utf8, &g);
  std::wstring w;
  int x = 0;
  for (const auto &c : g) {
      if (x >= From && x + c.second <= To)
         w += c.first;
      x += c.second;
      }
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  locale_t saved = uselocale(utf8);
  std::string r(w.size() * MB_LEN_MAX + 1, '\0');
  r.resize(wcstombs(&r[0], w.c_str(), r.size()));
  uselocale(saved);
  return r.substr(0, r.find_last_not_of(' ') + 1);
}

// The text a block's X: lines hold.
std::string PageText(const Block &B)
{
  std::string text;
  bool first = true;
  for (const std::string &l : B.lines) {
      if (l.compare(0, 2, "X:") != 0)
         continue;
      text += (first ? "" : "\n") + Unescape(l.substr(2));
      first = false;
      }
  return text;
}

// White space runs as one blank, none at the ends.
std::string Collapse(const std::string &S)
{
  std::istringstream in(S);
  std::string word, r;
  while (in >> word)
        r += (r.empty() ? "" : " ") + word;
  return r;
}

const std::string Track = "\xe2\x94\x82", Thumb = "\xe2\x96\x88";

class TermhostScreen : public Termhost {
protected:
  // Runs a script at W x H in UTF-8 and checks what every screen must be:
  // H lines, none wider than W, none ending in a blank, every character
  // printable.
  std::vector<Block> Script(const std::string &Keys, int W, int H)  // W, H: copies, Size: changes them
  {
    Result r = Run({ "-c", config, "-l", "0", "--charset", "UTF-8", "--screen", std::to_string(W) + "x" + std::to_string(H),
                     "--keys", Keys }, utf8Locale);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Block> blocks = Blocks(r.out);
    for (const Block &b : blocks) {
        if (b.head.compare(0, 5, "Size:") == 0) {
           EXPECT_EQ(sscanf(b.head.c_str(), "Size:%dx%d", &W, &H), 2);
           }
        EXPECT_EQ(int(b.screen.size()), H) << b.head;
        for (const std::string &l : b.screen) {
            int w = Width(l);
            EXPECT_GE(w, 0) << b.head << ": an unprintable character in \"" << l << "\"";
            EXPECT_LE(w, W) << b.head << ": " << l;
            EXPECT_TRUE(l.empty() || l.back() != ' ') << b.head << ": \"" << l << "\"";
            }
        }
    return blocks;
  }
  // The text rows shown: the menu area without the scroll bar.
  static std::vector<std::string> AreaRows(const Block &B, int W, int H)
  {
    std::vector<std::string> rows;
    for (int y = 1; y <= H - 3 && size_t(y) < B.screen.size(); y++)
        rows.push_back(Cut(B.screen[size_t(y)], 1, W - 2));
    return rows;
  }
  // Opens a page with Open, then reads it to its end twice: row by row with
  // Down and page by page with Right. Down moves by one row; the rows so
  // seen are the whole text, words whole and in order, the last row at the
  // bottom in the end; each Right shows the rows right after the page
  // before, the last page ending with the last row.
  void ReadToTheEnd(const std::string &Open, int W, int H)
  {
    const int area = H - 3;
    std::vector<Block> opened = Script(Open, W, H);
    ASSERT_FALSE(opened.empty());
    std::string text = PageText(opened.back());
    ASSERT_FALSE(text.empty());
    // Rows are at least half full on average, but for the line ends.
    int presses = int(2 * text.size() / size_t(W - 3)) + int(std::count(text.begin(), text.end(), '\n')) + 2;
    std::string keys = Open;
    for (int i = 0; i < presses; i++)
        keys += " Down";
    std::vector<Block> down = Script(keys, W, H);
    ASSERT_EQ(down.size(), opened.size() + size_t(presses));
    std::vector<std::string> rows = AreaRows(down[opened.size() - 1], W, H);
    for (size_t k = opened.size(); k < down.size(); k++) {
        std::vector<std::string> before = AreaRows(down[k - 1], W, H), now = AreaRows(down[k], W, H);
        if (now == before)
           continue;
        ASSERT_EQ(std::vector<std::string>(now.begin(), now.end() - 1), std::vector<std::string>(before.begin() + 1, before.end()))
          << "Down " << k << " moved by more than a row";
        rows.push_back(now.back());
        }
    // The end was reached: the last presses changed nothing.
    EXPECT_EQ(AreaRows(down.back(), W, H), AreaRows(down[down.size() - 2], W, H));
    if (int(rows.size()) <= area) {
       while (!rows.empty() && rows.back().empty())
             rows.pop_back();  // below a text that fits
       }
    std::string joined;
    for (const std::string &r : rows) {
        EXPECT_TRUE(r.empty() || r[0] != ' ') << "a row starting with a blank: " << r;
        // A row broken after a hyphen goes on in the same word.
        bool hyphen = r.size() > 1 && r.back() == '-' && r[r.size() - 2] != ' ';
        joined += r + (hyphen ? "" : " ");
        }
    EXPECT_EQ(Collapse(joined), Collapse(text));
    std::string lastWord = Collapse(text).substr(Collapse(text).rfind(' ') + 1);
    EXPECT_EQ(Collapse(" " + rows.back()).substr(Collapse(" " + rows.back()).rfind(' ') + 1), lastWord);
    if (int(rows.size()) > area) {
       // The last row at the bottom.
       EXPECT_EQ(AreaRows(down.back(), W, H).back(), rows.back());
       // The scroll bar: thumb on top at first, at the bottom in the end.
       const Block &first = down[opened.size() - 1], &last = down.back();
       EXPECT_EQ(Cut(first.screen[1], W - 1, W), Thumb);
       EXPECT_EQ(Cut(last.screen[size_t(area)], W - 1, W), Thumb);
       EXPECT_EQ(Cut(first.screen[size_t(area)], W - 1, W), Track);
       EXPECT_EQ(Cut(last.screen[1], W - 1, W), Track);
       }

    keys = Open;
    int pages = int(rows.size()) / area + 2;
    for (int i = 0; i < pages; i++)
        keys += " Right";
    std::vector<Block> right = Script(keys, W, H);
    ASSERT_EQ(right.size(), opened.size() + size_t(pages));
    for (int k = 0; k <= pages; k++) {
        size_t from = std::min(size_t(k * area), rows.size() > size_t(area) ? rows.size() - size_t(area) : 0);
        size_t to = std::min(from + size_t(area), rows.size());
        std::vector<std::string> expected(rows.begin() + long(from), rows.begin() + long(to));
        expected.resize(size_t(area));
        EXPECT_EQ(AreaRows(right[opened.size() - 1 + size_t(k)], W, H), expected) << "page " << k;
        }
  }
  };

// RSS with one item: Title and Description as they stand (escape them).
std::string OneItem(const std::string &Title, const std::string &Description)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>T</title>\n"
         "<item><title>" + Title + "</title><pubDate>Mon, 17 Mar 2025 10:00:00 +0100</pubDate>"
         "<description>" + Description + "</description></item>\n</channel></rss>\n";
}

TEST_F(TermhostScreen, ALongParagraphIsReadToItsLastWordWithDownAndWithRight)
{
  // 7 KB in one paragraph; words of every length up to 14 letters.
  std::string paragraph;
  for (int i = 0; paragraph.size() < 7000; i++)
      paragraph += (i ? " " : "") + std::string("word") + std::to_string(i) + std::string(size_t(i * 7 % 9), 'x');
  paragraph += " THE-END.";
  UseFeed(OneItem("A long read", paragraph));
  for (auto size : { std::make_pair(40, 10), std::make_pair(80, 24), std::make_pair(200, 50) }) {
      SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
      ReadToTheEnd("5 Ok", size.first, size.second);
      }
}

TEST_F(TermhostScreen, PagingShortParagraphsSkipsNoRow)
{
  std::string description;
  for (int i = 1; i <= 49; i++)
      description += "&lt;p&gt;Paragraph " + std::to_string(i) + " of 49.";
  UseFeed(OneItem("Many paragraphs", description));
  ReadToTheEnd("5 Ok", 80, 24);
  // Every paragraph was on some page.
  std::string keys = "5 Ok";
  for (int i = 0; i < 4; i++)
      keys += " Right";
  std::string seen;
  for (const Block &b : Script(keys, 80, 24))
      for (const std::string &row : AreaRows(b, 80, 24))
          seen += row + "\n";
  for (int i = 1; i <= 49; i++)
      EXPECT_THAT(seen, HasSubstr("Paragraph " + std::to_string(i) + " of 49.\n"));
}

TEST_F(TermhostScreen, TheNoticeKeepsItsWordsWhole)
{
  // Wrapped at the word before "general", never inside it.
  ReadToTheEnd("5 Blue", 40, 10);
  ReadToTheEnd("5 Blue", 61, 12);
}

TEST_F(TermhostScreen, ListsAndPagesAsDrawn)
{
  std::string rss = "<rss version=\"2.0\"><channel>";
  for (int i = 1; i <= 7; i++)
      rss += "<item><title>Item " + std::to_string(i) + "</title><description>Text " + std::to_string(i) + ".</description></item>";
  UseFeed(rss + "</channel></rss>");
  std::vector<Block> b = Script("5 Right Ok", 40, 8);
  ASSERT_EQ(b.size(), 4u);
  auto row = [](const std::string &text, const std::string &bar) { return " " + text + std::string(size_t(38 - text.size()), ' ') + bar; };
  const std::string buttons = std::string(30, ' ') + "Impressum";
  // Five of seven rows shown: a thumb of four rows, on top, then at the end.
  EXPECT_EQ(b[1].screen, std::vector<std::string>({ " Select Deverezu item",
            row("Item 1", Thumb), row("Item 2", Thumb), row("Item 3", Thumb), row("Item 4", Thumb), row("Item 5", Track),
            "", buttons }));
  EXPECT_EQ(b[2].screen, std::vector<std::string>({ " Select Deverezu item",
            row("Item 3", Track), row("Item 4", Thumb), row("Item 5", Thumb), row("Item 6", Thumb), row("Item 7", Thumb),
            "", buttons }));
  // A page that fits has no scroll bar.
  EXPECT_EQ(b[3].screen, std::vector<std::string>({ " Deverezu item", "", "", " Item 6", "", " Text 6.", "", buttons }));
}

TEST_F(TermhostScreen, TheMessageLineShowsAMessageWhileItIsUp)
{
  struct Case { const char *name; bool feed; std::string keys; std::vector<std::string> messageLines; };
  const Case cases[] = {
    // The loading notice is gone once the list is there.
    { "list", true, "5 Ok", { "", "", "" } },
    // A message shows in the block of its key; the next key finds it gone.
    { "no feed", false, "5 Ok", { " ConfigFile deverezu.conf not found!", "", "" } },
    { "built-in entry", true, "Ok Down", { "", " Schedule: not available in termhost", "" } },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      testutil::RemoveTree(config + "/plugins");
      if (c.feed)
         UseFeed(OneItem("One", "Text."));
      std::vector<Block> b = Script(c.keys, 40, 10);
      ASSERT_EQ(b.size(), c.messageLines.size());
      for (size_t i = 0; i < b.size(); i++)
          EXPECT_EQ(b[i].screen[8], c.messageLines[i]) << b[i].head;
      }
  testutil::RemoveTree(config + "/plugins");
  UseFeed("<rss><channel><item><title>Kept</title></item><item></channel></rss>");
  std::vector<Block> b = Script("5 Ok", 40, 10);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1].screen[8], " Can't parse Deverezu item!");
  EXPECT_EQ(b[2].screen[8], "");
}

TEST_F(TermhostScreen, AResizeRedrawsTheOpenMenuKeepingRowAndPosition)
{
  std::string rss = "<rss version=\"2.0\"><channel>";
  std::string words;
  for (int i = 0; i < 400; i++)
      words += (i ? " w" : "w") + std::to_string(i);
  for (int i = 1; i <= 30; i++)
      rss += "<item><title>Item " + std::to_string(i) + "</title><description>" + words + "</description></item>";
  UseFeed(rss + "</channel></rss>");
  // The notice opened from an item page stays the notice.
  for (const char *size : { "Size:100x30", "Size:200x50", "Size:40x10" }) {
      std::vector<Block> b = Script(std::string("5 Ok Blue ") + size, 40, 10);
      ASSERT_EQ(b.size(), 5u);
      EXPECT_EQ(b[4].lines[0], "T:Deverezu-Impressum") << size;
      EXPECT_EQ(b[4].screen[0], " Deverezu-Impressum") << size;
      EXPECT_THAT(b[4].screen[1], ::testing::StartsWith(" Responsible for the content")) << size;
      }
  // An item page keeps its first shown word in view.
  std::vector<Block> b = Script("5 Ok Right Right Size:70x14 Size:40x10", 40, 10);
  ASSERT_EQ(b.size(), 7u);
  std::string first = AreaRows(b[4], 40, 10)[0];
  first = first.substr(0, first.find(' '));
  ASSERT_NE(first, "w0");
  for (size_t k : { 5, 6 }) {
      EXPECT_EQ(int(b[k].screen.size()), k == 5 ? 14 : 10);
      EXPECT_THAT(" " + AreaRows(b[k], k == 5 ? 70 : 40, k == 5 ? 14 : 10)[0] + " ", HasSubstr(" " + first + " ")) << b[k].head;
      }
  EXPECT_EQ(AreaRows(b[6], 40, 10), AreaRows(b[4], 40, 10));
  // A list keeps its current row, in view at the new size.
  b = Script("5 Down Down Down Down Down Down Down Down Down Size:40x6 Size:60x30", 40, 10);
  ASSERT_EQ(b.size(), 13u);
  for (size_t k : { 11, 12 }) {
      EXPECT_THAT(b[k].lines, ::testing::Contains("S:Item 10")) << b[k].head;
      EXPECT_THAT(b[k].screen, ::testing::Contains(::testing::StartsWith(" Item 10 "))) << b[k].head;
      }
  EXPECT_EQ(b[11].screen.size(), 6u);
  // Taller, the page fills up: its last row is the list's.
  EXPECT_THAT(b[12].screen[30 - 3], ::testing::StartsWith(" Item 30 "));
  EXPECT_THAT(b[12].screen[1], ::testing::StartsWith(" Item 4 "));
}

TEST_F(TermhostScreen, ControlCharactersAreShownAsAPlaceholderInTheirColumn)
{
  // windows-1252 quotes labelled ISO-8859-1 become C1 characters: title
  // and description read them as windows-1252, a date keeps them; a tab in
  // both.
  std::string description;
  for (int i = 0; i < 60; i++)
      description += "\x93quoted\x94 \x85 word\x96 ";
  UseFeed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<rss version=\"2.0\"><channel>"
          "<item><title>\x84Gr\xfc\xdf" "e\x93\tand\x9f more</title><pubDate>\x84Gr\xfc\xdf" "e\x93\tand\x9f more</pubDate>"
          "<description>" + description + "</description></item>"
          "</channel></rss>\n");
  std::vector<Block> b = Script("5 Ok Down Right", 40, 10);  // widths checked in Script
  ASSERT_EQ(b.size(), 5u);
  const std::string fffd = "\xef\xbf\xbd";
  const std::string title = "\xe2\x80\x9eGr\xc3\xbc\xc3\x9f" "e\xe2\x80\x9c and\xc5\xb8 more";  // „Grüße“ andŸ more
  EXPECT_EQ(Cut(b[1].screen[1], 0, 39), " " + title);
  EXPECT_THAT(b[1].lines, ::testing::Contains("S:" + title));
  // The date's row: a placeholder in each control character's column.
  EXPECT_THAT(AreaRows(b[2], 40, 10)[0], ::testing::StartsWith(fffd + "Gr\xc3\xbc\xc3\x9f" "e" + fffd + " and" + fffd + " more"));
  for (size_t k = 2; k < b.size(); k++)
      for (const std::string &row : AreaRows(b[k], 40, 10))
          EXPECT_EQ(row.find("\xc2\x93"), std::string::npos) << row;
  EXPECT_THAT(AreaRows(b[2], 40, 10)[4], ::testing::StartsWith("\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6 word\xe2\x80\x93 "));
}

TEST_F(TermhostScreen, RealFeedsFromTheCorpus)
{
  const std::string corpus = testutil::CorpusPath();
  const std::string long1 = corpus + "/real/netnewswire-rsparser/dcrainmaker.xml";
  const std::string c1 = corpus + "/real/kde-syndication/schockwellenreiter.xml";
  struct stat st;
  if (stat(long1.c_str(), &st) != 0 || stat(c1.c_str(), &st) != 0)
     GTEST_SKIP() << "no corpus at " << corpus;
  // The first item's long first paragraph, read to the item's last word.
  UseFeed(ReadFile(long1));
  ReadToTheEnd("5 Ok", 40, 10);
  // Titles and text with C1 characters: checked in Script.
  WriteFile(dir + "/feed.xml", ReadFile(c1));
  std::vector<Block> b = Script("5 Ok Down Right", 40, 10);
  EXPECT_EQ(b.size(), 5u);
}

// --- Interactive mode on a terminal ---------------------------------------------

struct TerminalRun {
  std::string out;  // all termhost wrote to the terminal
  int status = -1;  // exit status, or 128 + signal
  };

// Runs termhost with Args on a pseudo terminal of Columns x Lines (TERM=xterm),
// reads what it draws until Shown turns up (at most 10 seconds), then types
// q and reads on to its end.
TerminalRun OnTerminal(const std::vector<std::string> &Args, int Columns, int Lines, const std::string &Shown)
{
  TerminalRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
     ADD_FAILURE() << "no pseudo terminal";
     return run;
     }
  struct winsize size = {};
  size.ws_col = (unsigned short)Columns;
  size.ws_row = (unsigned short)Lines;
  std::string slave = ptsname(master);
  std::vector<std::string> argv = Args;
  argv.insert(argv.begin(), testutil::TermhostPath());
  argv = testutil::Command(argv);
  std::vector<char *> cargv;
  for (std::string &a : argv)
      cargv.push_back(&a[0]);
  cargv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
     setsid();
     int fd = open(slave.c_str(), O_RDWR);
     if (fd < 0)
        _exit(127);
     ioctl(fd, TIOCSCTTY, 0);
     ioctl(fd, TIOCSWINSZ, &size);
     dup2(fd, 0);
     dup2(fd, 1);
     dup2(fd, 2);
     setenv("TERM", "xterm", 1);
     unsetenv("LINES");  // they would override the terminal's size
     unsetenv("COLUMNS");
     execv(cargv[0], cargv.data());
     _exit(127);
     }
  bool typed = false;
  time_t deadline = time(nullptr) + 10;
  for (;;) {
      if (!typed && (run.out.find(Shown) != std::string::npos || time(nullptr) >= deadline)) {
         typed = write(master, "q", 1) == 1;
         deadline = time(nullptr) + 10;
         }
      if (typed && time(nullptr) >= deadline)
         break;
      struct pollfd p = { master, POLLIN, 0 };
      if (poll(&p, 1, 200) <= 0)
         continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof(buf));
      if (n <= 0)
         break;  // EIO: the terminal's last user is gone
      run.out.append(buf, size_t(n));
      }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
     sleep(1);
     if (waitpid(pid, &status, WNOHANG) == 0) {
        ADD_FAILURE() << "termhost still runs after q";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        }
     }
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST_F(Termhost, TheKeyHintShowsTheMostNeededKeysFirstInWholeParts)
{
  UseFeed("<rss version=\"2.0\"><channel><item><title>Eins</title></item></channel></rss>\n");  // no message at start
  struct Case { int columns; std::string shown; std::vector<std::string> left; };
  const Case cases[] = {
    { 80, "q=quit  Enter=Ok  Bksp=Back  r/g/y/b  m=Menu  Arrows PgUp PgDn Home End", {} },
    { 40, "q=quit  Enter=Ok  Bksp=Back  r/g/y/b", { "m=Menu", "Arrows" } },
    { 25, "q=quit  Enter=Ok", { "Bksp", "r/g" } },  // a part that does not fit whole is left out
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.columns);
      TerminalRun r = OnTerminal({ "-c", config, "-l", "0" }, c.columns, 12, c.shown);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_THAT(r.out, HasSubstr("5 Deverezu"));
      EXPECT_THAT(r.out, HasSubstr(c.shown));
      for (const std::string &part : c.left)
          EXPECT_THAT(r.out, Not(HasSubstr(part)));
      }
}

} // namespace
