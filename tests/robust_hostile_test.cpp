// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Hostile documents on a loopback server: each stops at its bound (or, the
// small internal subset, lists as usual) within the time and memory it may
// cost, and the memory a large document took goes back to the system. The
// handlers' counts say no once a bound has stopped a parse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "feed/parsebound.h"
#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "support/feeds.h"
#include "support/memory.h"
#include "support/testutil.h"
#include "support/hostile.h"
#include "support/http_server.h"

namespace hostile {
void PrintTo(const Document &D, std::ostream *Os) { *Os << D.name; }
} // namespace hostile

namespace {

const char ParseError[] = "Deverezu: cParser::DownloadAndParse(): Parse error at line ";
const char Fallback[] = "Deverezu: cParser::DownloadAndParse(): no encoding declared and not UTF-8: read as ";
const char TimeBound[] = "Deverezu: cParser::DownloadAndParse(): parsing took more than 1000 ms";

// Under AddressSanitizer or an emulator a parse takes several times as
// long: there the time bound may stop a document before its own bound does.
#ifdef TEST_EMULATOR
constexpr bool SlowBuild = true;
#else
constexpr bool SlowBuild = testutil::Sanitized;
#endif

// Resident bytes at the peak since the last ResetPeak, from /proc.
long StatusBytes(const char *Key)
{
  std::ifstream f("/proc/self/status");
  std::string line, key = std::string(Key) + ":";
  while (std::getline(f, line))
        if (line.compare(0, key.size(), key) == 0)
           return atol(line.c_str() + key.size()) * 1024;
  return -1;
}

// Resets the peak resident size to the current one; false where the kernel
// can't.
bool ResetPeak(void)
{
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.flush();
  return f.good() && StatusBytes("VmHWM") <= StatusBytes("VmRSS") + 256 * 1024;
}

class Hostile : public ::testing::TestWithParam<hostile::Document> {
protected:
  void SetUp() override
  {
    copyAt.emplace(scratch / "copy.vdr");
    cCharSetConv::SetSystemCharacterTable(nullptr);
  }
  void TearDown() override
  {
    SetParseTimeBound(0);
    Parser.items.Clear();
  }
  // One DownloadAndParse of Url; its result and log, and the time it took.
  // With PeakGrowth: the resident memory it added at its peak, the items
  // of the call before destroyed and their memory given back beforehand.
  int Run(const std::string &Url, double *Seconds = nullptr, long *PeakGrowth = nullptr)
  {
    bool peakKnown = false;
    long before = 0;
    if (PeakGrowth) {
       Parser.items.Clear();
       malloc_trim(0);  // what earlier tests freed would hide the growth
       peakKnown = ResetPeak();
       before = StatusBytes("VmRSS");
       }
    log.Lines.clear();
    auto start = std::chrono::steady_clock::now();
    int rc = Parser.DownloadAndParse(Url.c_str());
    if (Seconds)
       *Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (PeakGrowth)
       *PeakGrowth = peakKnown ? StatusBytes("VmHWM") - before : -1;
    return rc;
  }
  testutil::TempDir scratch{"deverezu-robust"};
  std::optional<testutil::CopyFileAt> copyAt;
  testutil::LogCapture log{2};  // as on a box: no debug line per item
  };

TEST_P(Hostile, StopsAtItsBoundInTimeAndMemory)
{
  const hostile::Document &doc = GetParam();
  ASSERT_LE(doc.body.size(), MaxBodyLength) << "a document the transfer would refuse tests nothing here";
  testhttp::Server server;
  server.Serve("/feed", testhttp::Response::Ok(doc.body));
  cCharSetConv::SetSystemCharacterTable(doc.charset);
  // A feed that lists must list in a slow build too, where the clock would stop it.
  if (SlowBuild && doc.rc == 0)
     SetParseTimeBound(60000);
  double seconds = 0;
  long peak = 0;
  int rc = Run(server.Url("/feed"), &seconds, &peak);

  EXPECT_EQ(rc, doc.rc);
  // Nothing else to say but the encoding a document without one is read in.
  for (const hoststate::LogLine &l : log.Lines) {
      if (l.priority == LOG_INFO) {
         EXPECT_THAT(l.text, ::testing::StartsWith(Fallback));
         }
      }
  std::vector<std::string> errors = log.Texts(LOG_ERR);
  if (doc.rc == 0) {
     EXPECT_THAT(errors, ::testing::IsEmpty());
     }
  else {
     // The parse-error line, then the line that names the bound.
     ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
     EXPECT_THAT(errors[0], ::testing::StartsWith(ParseError));
     if (SlowBuild && errors[1] == TimeBound) {
        printf("%s: the time bound came first in this build\n", doc.name);
        EXPECT_THAT(errors[0], ::testing::EndsWith(":\nparsing aborted\n"));
        }
     else {
        EXPECT_THAT(errors[0], ::testing::EndsWith(std::string(":\n") + doc.error + "\n"));
        EXPECT_EQ(errors[1], doc.boundLine);
        if (doc.items >= 0) {
           EXPECT_EQ(Parser.items.Count(), doc.items);
           }
        }
     }
  if (doc.rc == 0 && doc.items >= 0) {
     EXPECT_EQ(Parser.items.Count(), doc.items);
     }
  EXPECT_LE(seconds, SlowBuild ? 3 * doc.seconds : doc.seconds);
  if (!testutil::Sanitized && peak >= 0) {
     EXPECT_LE(peak, doc.megabytes << 20) << "peak resident memory grew by " << (peak >> 10) << " KB";
     }
  printf("%s: %d, %d items, %.3f s, peak +%ld KB\n", doc.name, rc, Parser.items.Count(), seconds, peak >> 10);
  Parser.items.Clear();
  EXPECT_TRUE(testutil::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
}

INSTANTIATE_TEST_SUITE_P(Robust, Hostile, ::testing::ValuesIn(hostile::Documents()),
                         [](const ::testing::TestParamInfo<hostile::Document> &info) {
                           return std::string(info.param.name);
                           });

TEST_F(Hostile, SmallInternalSubsetReadsAsTheReferencesWrittenOut)
{
  const std::string item = "<item><title>a&nbsp;b &amp; c&mdash;</title><description>&nbsp;x&nbsp;</description></item>";
  const std::string declared = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY nbsp \"&#160;\"><!ENTITY mdash \"&#8212;\">]>\n"
                               "<rss version=\"2.0\"><channel>" + item + "</channel></rss>\n";
  std::string written = "<rss version=\"2.0\"><channel>" + item + "</channel></rss>\n";
  for (const char *name : {"nbsp", "mdash"}) {
      std::string ref = std::string("&") + name + ";";
      for (size_t at; (at = written.find(ref)) != std::string::npos;)
          written.replace(at, ref.size(), name[0] == 'n' ? "&#160;" : "&#8212;");
      }
  testhttp::Server server;
  server.Serve("/declared", testhttp::Response::Ok(declared));
  server.Serve("/written", testhttp::Response::Ok(written));
  ASSERT_EQ(Run(server.Url("/written")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  const std::string title = Parser.items.First()->GetTitle(), text = Parser.items.First()->GetDescription();
  EXPECT_THAT(title, ::testing::EndsWith("\u2014"));
  ASSERT_EQ(Run(server.Url("/declared")), 0);
  ASSERT_EQ(Parser.items.Count(), 1);
  EXPECT_EQ(Parser.items.First()->GetTitle(), title);
  EXPECT_EQ(Parser.items.First()->GetDescription(), text);
}

// The time bound: a parse that runs past it stops there, whatever it
// parses: many handler calls, or few that clean long texts (tabs in pre
// from entities, hidden elements of many names without an end tag).
TEST_F(Hostile, ParseThatOutlastsTheTimeBoundStops)
{
  // Each with the items it lists when the clock doesn't stop it.
  struct tSlow {
    std::string name, body;
    int items;
    };
  std::vector<tSlow> docs = {{"TinyItems", testutil::TinyItems(35000), 35000}};
  for (const hostile::Document &d : hostile::Documents())
      if (std::string(d.name) == "TabsInPreFromEntities" || std::string(d.name) == "UnclosedHiddenElementsOfManyNames")
         docs.push_back({d.name, d.body, d.items});
  ASSERT_EQ(docs.size(), 3u);
  testhttp::Server server;
  for (const auto &d : docs)
      server.Serve("/" + d.name, testhttp::Response::Ok(d.body));
  const int bound = 2;
  for (const auto &d : docs) {
      SCOPED_TRACE(d.name);
      SetParseTimeBound(bound);
      double seconds = 0;
      EXPECT_EQ(Run(server.Url("/" + d.name), &seconds), -3);
      EXPECT_THAT(log.Texts(LOG_ERR), ::testing::ElementsAre(::testing::EndsWith(":\nparsing aborted\n"),
                                                           "Deverezu: cParser::DownloadAndParse(): parsing took more than 2 ms"));
      // the transfer and the stop's few milliseconds
      EXPECT_LE(seconds, (SlowBuild ? 0.2 : 0.05) + bound / 1000.0);
      SetParseTimeBound(SlowBuild ? 60000 : 0);
      int items = Parser.items.Count();
      EXPECT_EQ(Run(server.Url("/" + d.name)), 0);
      EXPECT_LT(items, Parser.items.Count());
      EXPECT_EQ(Parser.items.Count(), d.items);
      }
}

// The handlers' counts: true through many clock readings, and once a bound
// has stopped the parse false for every kind, whatever credit was left.
TEST(ParseBound, EveryCountSaysNoOnceABoundHasStopped)
{
  XML_Parser xml = XML_ParserCreate(nullptr);
  ASSERT_NE(xml, nullptr);
  ArmParseBound(xml);
  const XML_Char *none[] = { nullptr };
  for (int i = 0; i < 10000; i++) {
      ASSERT_TRUE(ParseBoundStep()) << i;
      ASSERT_TRUE(ParseBoundPiece(16384)) << i;
      ASSERT_TRUE(ParseBoundField(16383, 0)) << i;
      }
  EXPECT_TRUE(ParseBoundElement(none));
  EXPECT_TRUE(ParseBoundElementEnd());
  for (unsigned i = 0; i < MaxItems; i++)
      ASSERT_TRUE(ParseBoundItem()) << i;
  EXPECT_FALSE(ParseBoundItem());
  EXPECT_TRUE(ParseStoppedByBound());
  EXPECT_FALSE(ParseBoundStep());
  EXPECT_FALSE(ParseBoundElement(none));
  EXPECT_FALSE(ParseBoundElementEnd());
  EXPECT_FALSE(ParseBoundPiece(1));
  EXPECT_FALSE(ParseBoundField(1, 1));
  EXPECT_FALSE(ParseBoundItem());
  EndParseBound(xml);
  XML_ParserFree(xml);
}

// What a large document took goes back to the system when the next
// document replaces it: many items, long texts, many open elements.
TEST_F(Hostile, MemoryOfALargeDocumentGoesBack)
{
  if (testutil::Sanitized)
     GTEST_SKIP() << "resident memory is meaningless under AddressSanitizer; the normal build measures it";
#ifdef TEST_EMULATOR
  GTEST_SKIP() << "under an emulator the resident size is the emulator's, whose code cache grows with the code a "
                  "document runs; the native builds measure it";
#endif
  testhttp::Server server;
  std::string typical;
  for (int i = 0; i < 60; i++)
      typical += "<item><title>Item " + std::to_string(i) + "</title><description>" + std::string(1000, 'x') +
                 "</description></item>";
  server.Serve("/typical", testhttp::Response::Ok("<rss><channel>" + typical + "</channel></rss>"));
  const std::vector<std::string> names = {"EntityMadeItems", "TabsMultipliedByEntities", "UnclosedElementsAroundItems"};
  std::map<std::string, int> items;  // what each lists before its bound stops it; -1: not fixed
  for (const hostile::Document &d : hostile::Documents())
      if (std::find(names.begin(), names.end(), d.name) != names.end()) {
         server.Serve("/" + std::string(d.name), testhttp::Response::Ok(d.body));
         items[d.name] = d.items;
         }
  // The document's own bound must stop it, not the clock of a slow build.
  if (SlowBuild)
     SetParseTimeBound(60000);
  for (const std::string &name : names) {
      SCOPED_TRACE(name);
      ASSERT_EQ(Run(server.Url("/typical")), 0);
      long before = StatusBytes("VmRSS");
      long peak = 0;
      ASSERT_EQ(Run(server.Url("/" + name), nullptr, &peak), -3);
      if (items[name] >= 0) {
         ASSERT_EQ(Parser.items.Count(), items[name]);
         }
      bool listed = Parser.items.Count() > 0;
      long held = StatusBytes("VmRSS");
      // What the host allocates meanwhile lies above the items, so the heap
      // can't simply shrink from its top.
      std::string pinned(100, 'p');
      ASSERT_EQ(Run(server.Url("/typical")), 0);
      long after = StatusBytes("VmRSS");
      // Within 10 MB of the level before, whatever the large document took
      // at its peak (with the bounds, 10 to 25 MB).
      EXPECT_LE(after - before, 10L << 20) << "resident " << (before >> 10) << " KB before, peak +" << (peak >> 10)
                                           << " KB, " << (after >> 10) << " KB after";
      // Of what a list the document left added, at least half given back.
      if (listed) {
         EXPECT_LE(after - before, (held - before) / 2)
             << "resident " << (before >> 10) << " KB before, " << (held >> 10) << " KB with the document's items, "
             << (after >> 10) << " KB after";
         }
      printf("%s: peak +%ld KB, afterwards +%ld KB\n", name.c_str(), peak >> 10, (after - before) >> 10);
      }
}

} // namespace
