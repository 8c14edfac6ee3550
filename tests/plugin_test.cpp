// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin object as the host drives it: creation, the answers to the
// host's questions, reading the feed list at start and the main-menu action.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feed/parser.h"
#include "feedlist/feedlist.h"
#include "host/own/hoststate.h"
#include "host/own/vdr/i18n.h"
#include "menus/impressum.h"
#include "menus/itemsmenu.h"
#include "plugin/deverezu.h"
#include "support/testutil.h"

extern "C" void *VDRPluginCreator(void);

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using hoststate::Message;

const Message Loading{mtStatus, "Loading Deverezu items ...", 0};
const Message TakeDown{mtStatus, "", 0, true};

const char *Feed =
  "<rss version=\"2.0\"><channel>"
  "<item><title>Alpha</title></item><item><title>Beta</title></item>"
  "</channel></rss>";

class Plugin : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    cPlugin::SetConfigDirectory(dir.c_str());
    listFile = dir + "/plugins/deverezu.conf";
    copyAt.emplace(dir + "/copy.vdr");
    hoststate::Reset();
    plugin.reset(static_cast<cPlugin *>(VDRPluginCreator()));
  }
  void TearDown() override
  {
    loop.Close();
    plugin.reset();
    static_cast<cListBase &>(DeverezuItems).Clear();
    Parser.items.Clear();
    hoststate::Reset();
    cPlugin::SetConfigDirectory(NULL);
    I18nInitialize(NULL);
  }
  std::string WriteFeed(void)
  {
    EXPECT_TRUE(testutil::WriteFile(dir + "/feed.xml", Feed));
    return "file://" + dir + "/feed.xml";
  }
  void WriteList(const std::string &Content)
  {
    ASSERT_NE(cPlugin::ConfigDirectory(), nullptr);  // creates <dir>/plugins
    ASSERT_TRUE(testutil::WriteFile(listFile, Content));
  }
  // Start(), keeping what went to standard error.
  bool Start(void)
  {
    ::testing::internal::CaptureStderr();
    bool ok = plugin->Start();
    err = ::testing::internal::GetCapturedStderr();
    return ok;
  }
  // The host's main-menu pick: the returned menu goes to the menu loop.
  void PickMainMenuEntry(void)
  {
    cOsdObject *menu = plugin->MainMenuAction();
    ASSERT_NE(dynamic_cast<cDeverezuItemsMenu *>(menu), nullptr);
    loop.Open(menu);
  }
  testutil::TempDir tmp{"deverezu-plugin"};
  std::string dir, listFile, err;
  std::optional<testutil::CopyFileAt> copyAt;
  testutil::LogCapture log;
  std::unique_ptr<cPlugin> plugin;
  hoststate::MenuLoop loop;
  };

// An answer as the tests compare it: a text quoted, null as null.
std::string Answer(const char *Text) { return Text ? "\"" + std::string(Text) + "\"" : "null"; }
std::string Answer(bool Value) { return Value ? "true" : "false"; }

// Every operation of the host's plugin interface the plugin has nothing to
// do for: what each answers, and that none shows a message or logs a line.
TEST_F(Plugin, AnswersTheHostsQuestions)
{
  auto *p = dynamic_cast<cPluginDeverezuReader *>(plugin.get());
  ASSERT_NE(p, nullptr);
  char arg0[] = "deverezu", arg1[] = "--unknown";
  char *argv[] = {arg0, arg1, nullptr};
  int data = 0;
  const struct {
    const char *operation;
    std::function<std::string()> ask;
    std::string answer;  // "" for an operation without one
  } questions[] = {
    {"Version", [&] { return Answer(p->Version()); }, "\"0.0.1\""},
    {"Description", [&] { return Answer(p->Description()); }, "\"Show the new feeds around the Dozovid\""},
    {"CommandLineHelp", [&] { return Answer(p->CommandLineHelp()); }, "null"},
    {"ProcessArgs with an unknown option", [&] { return Answer(p->ProcessArgs(2, argv)); }, "true"},
    {"Initialize", [&] { return Answer(p->Initialize()); }, "true"},
    {"Active", [&] { return Answer(*p->Active()); }, "null"},
    {"MainMenuEntry", [&] { return Answer(p->MainMenuEntry()); }, "\"Deverezu\""},
    {"SetupMenu", [&] { return Answer(p->SetupMenu() != nullptr); }, "false"},
    {"SetupParse", [&] { return Answer(p->SetupParse("Any", "1")); }, "false"},
    {"HasSetupOptions", [&] { return Answer(p->HasSetupOptions()); }, "false"},
    {"MenuSetupPluginEntry", [&] { return Answer(p->MenuSetupPluginEntry()); }, "\"Deverezu\""},
    {"Service with data", [&] { return Answer(p->Service("Any-Service-v1.0", &data)); }, "false"},
    {"Service without data", [&] { return Answer(p->Service("Any-Service-v1.0")); }, "false"},
    {"SVDRPHelpPages", [&] { return Answer(p->SVDRPHelpPages() != nullptr); }, "false"},
    {"SVDRPCommand, its reply code untouched", [&] {
      int replyCode = 123;
      std::string reply = Answer(*p->SVDRPCommand("LIST", "", replyCode));
      return reply + " " + std::to_string(replyCode);
      }, "null 123"},
    {"Stop", [&] { p->Stop(); return ""; }, ""},
    {"Housekeeping", [&] { p->Housekeeping(); return ""; }, ""},
    {"MainThreadHook", [&] { p->MainThreadHook(); return ""; }, ""},
  };
  for (const auto &q : questions) {
      hoststate::Reset();
      log.Lines.clear();
      EXPECT_EQ(q.ask(), q.answer) << q.operation;
      EXPECT_THAT(hoststate::Messages(), IsEmpty()) << q.operation;
      EXPECT_TRUE(log.Lines.empty()) << q.operation << " logged: " << log.Lines.front().text;
      }
}

struct BadListCase {
  const char *name;
  const char *content;  // null: no list file; "/": a directory in its place
  const char *reason;   // what the plugin's own error line gives
  std::vector<std::string> rows;  // what the menu shows afterwards
  bool fetches;                   // there is a feed to download
  };
void PrintTo(const BadListCase &C, std::ostream *Os) { *Os << C.name; }

class PluginBadList : public Plugin, public ::testing::WithParamInterface<BadListCase> {};

TEST_P(PluginBadList, StartShowsOneInfoMessageAndThePluginRuns)
{
  const BadListCase &c = GetParam();
  std::string url = WriteFeed();
  if (c.content && std::string(c.content) == "/") {
     ASSERT_NE(cPlugin::ConfigDirectory(), nullptr);  // creates <dir>/plugins
     ASSERT_EQ(mkdir(listFile.c_str(), 0700), 0);
     }
  else if (c.content) {
     std::string content = c.content;
     for (size_t at; (at = content.find("URL")) != std::string::npos; )
         content.replace(at, 3, url);
     WriteList(content);
     }
  EXPECT_TRUE(Start());
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Message{mtInfo, "ConfigFile deverezu.conf not found!", 0}));
  EXPECT_EQ(err, "vdr: error while reading '" + listFile + "'\n");
  // Of the error lines, one is the plugin's: the path and why.
  std::vector<std::string> own;
  for (const std::string &line : log.Texts(LOG_ERR))
      if (line.rfind("Deverezu: ", 0) == 0)
         own.push_back(line);
  EXPECT_THAT(own, ElementsAre("Deverezu: cPluginDeverezuReader::Start(): couldn't read the feed list " +
                               listFile + ": " + c.reason));

  hoststate::Reset();
  PickMainMenuEntry();
  // Without a feed nothing loads, so no loading notice either.
  if (c.fetches)
     EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, TakeDown));
  else
     EXPECT_THAT(hoststate::Messages(), IsEmpty());
  EXPECT_EQ(hoststate::CurrentScreen().title, "Select Deverezu item");
  EXPECT_EQ(hoststate::CurrentScreen().rows, c.rows);
}

const BadListCase BadLists[] = {
  {"Missing", nullptr, "missing", {}, false},
  {"Directory", "/", "a directory", {}, false},
  // The good line after the bad one is still read and used.
  {"Malformed", "# feeds\nno colon\nFeed: URL\n", "a bad line", {"Alpha", "Beta"}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PluginBadList, ::testing::ValuesIn(BadLists),
                         [](const ::testing::TestParamInfo<BadListCase> &i) { return std::string(i.param.name); });

TEST_F(Plugin, GoodListStartsQuietlyAndIsReadOnlyOnce)
{
  WriteList("Feed: " + WriteFeed() + "\n");
  EXPECT_TRUE(Start());
  EXPECT_THAT(hoststate::Messages(), IsEmpty());
  EXPECT_EQ(err, "");
  // An edit while the plugin runs is not seen.
  WriteList("Feed: file://" + dir + "/missing.xml\n");
  for (int pick = 0; pick < 2; pick++) {
      hoststate::Reset();
      PickMainMenuEntry();
      EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, TakeDown));
      EXPECT_THAT(hoststate::CurrentScreen().rows, ElementsAre("Alpha", "Beta"));
      loop.Close();
      }
}

TEST_F(Plugin, LoadingNoticeComesBeforeTheMenusError)
{
  WriteList("Feed: file://" + dir + "/missing.xml\n");
  ASSERT_TRUE(Start());
  hoststate::Reset();
  PickMainMenuEntry();
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Loading, Message{mtError, "Can't download Deverezu item!", 0}, TakeDown));
  EXPECT_EQ(hoststate::StatusLine(), "");
  EXPECT_THAT(hoststate::CurrentScreen().rows, IsEmpty());
}

// With the OSD in German (the build's own catalogues), every fixed text
// the plugin shows comes from its catalogue; only feed texts stay as they are.
TEST_F(Plugin, WithAGermanOsdItsTextsAreGerman)
{
  I18nInitialize(NULL);
  I18nSetLocale("de_DE");
  ASSERT_STREQ(I18nLocale(I18nCurrentLanguage()), "de_DE");
  EXPECT_TRUE(Start());  // no list file
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Message{mtInfo, "Konfigurationsdatei deverezu.conf nicht gefunden!", 0}));
  EXPECT_STREQ(plugin->Description(), "Zeigt die neuen Feeds rund um Dozovid");
  EXPECT_STREQ(plugin->MainMenuEntry(), "Deverezu");

  WriteList("Feed: file://" + dir + "/missing.xml\n");
  ASSERT_TRUE(DeverezuItems.Load(listFile.c_str()));
  hoststate::Reset();
  PickMainMenuEntry();
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Message{mtStatus, "Deverezu-Beiträge werden geladen ...", 0},
                                                 Message{mtError, "Fehler beim Laden der Deverezu-Beiträge!", 0},
                                                 TakeDown));
  EXPECT_EQ(hoststate::CurrentScreen().title, "Deverezu-Beitrag auswählen");
  EXPECT_EQ(hoststate::CurrentScreen().buttons[3], "Impressum");

  ::testing::internal::CaptureStdout();
  loop.Key(kBlue);
  std::string echo = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(hoststate::CurrentScreen().title, "Deverezu-Impressum");
  // The German notice keeps the English one's four paragraphs.
  const std::string notice = hoststate::CurrentScreen().text;
  EXPECT_EQ(notice.rfind("Verantwortlich für den Inhalt", 0), 0u) << notice;
  std::vector<std::string> paragraphs = testutil::Paragraphs(notice);
  ASSERT_EQ(paragraphs.size(), 4u);
  for (const std::string &p : paragraphs)
      EXPECT_TRUE(!p.empty() && p.find('\n') == std::string::npos) << p;
  EXPECT_EQ(echo, std::string("XX: ") + Impressum + "\n\n\n XXX: " + notice + "\n");
  loop.Close();

  ASSERT_TRUE(testutil::WriteFile(dir + "/broken.xml", "<rss><channel><item>"));
  WriteList("Feed: file://" + dir + "/broken.xml\n");
  ASSERT_TRUE(DeverezuItems.Load(listFile.c_str()));
  hoststate::Reset();
  PickMainMenuEntry();
  EXPECT_THAT(hoststate::Messages(), ElementsAre(Message{mtStatus, "Deverezu-Beiträge werden geladen ...", 0},
                                                 Message{mtError, "Fehler beim Lesen der Deverezu-Beiträge!", 0},
                                                 TakeDown));
  loop.Close();

  WriteList("Feed: " + WriteFeed() + "\n");
  ASSERT_TRUE(DeverezuItems.Load(listFile.c_str()));
  PickMainMenuEntry();
  EXPECT_THAT(hoststate::CurrentScreen().rows, ElementsAre("Alpha", "Beta"));
  loop.Key(kOk);
  EXPECT_EQ(hoststate::CurrentScreen().title, "Deverezu-Beitrag");
  EXPECT_EQ(hoststate::CurrentScreen().buttons[3], "Impressum");
}

} // namespace
