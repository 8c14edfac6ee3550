// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed list file: which lines become entries, which URL each gives, and
// what a bad line or a missing file reports.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feedlist/feedlist.h"
#include "host/own/hoststate.h"
#include "support/testutil.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Collects the URLs in list order. A null URL becomes "<null>", because building a std::string
// from a null pointer is undefined, and the mismatch then shows up in the failure message.
std::vector<std::string> Urls(cDeverezuItems &Items)
{
  std::vector<std::string> urls;
  for (cDeverezuItem *i = Items.First(); i; i = Items.Next(i))
      urls.push_back(i->Url() ? i->Url() : "<null>");
  return urls;
}

class FeedList : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    file = dir + "/deverezu.conf";
  }
  void Write(const std::string &Content)
  {
    ASSERT_TRUE(testutil::WriteFile(file, Content));
  }
  // Loads the file, keeping what went to standard error.
  bool Load(cDeverezuItems &Items)
  {
    ::testing::internal::CaptureStderr();
    bool ok = Items.Load(file.c_str());
    err = ::testing::internal::GetCapturedStderr();
    return ok;
  }
  testutil::TempDir tmp{"deverezu-feedlist"};
  std::string dir, file, err;
  testutil::LogCapture log;
  };

struct ListCase {
  const char *name;
  const char *content;
  bool ok;
  std::vector<std::string> urls;
  std::vector<int> badLines;  // reported as "ERROR: error in FILE, line N"
  };
void PrintTo(const ListCase &C, std::ostream *Os) { *Os << C.name; }

class FeedListFiles : public FeedList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(FeedListFiles, LoadsTheEntriesAndReportsBadLines)
{
  const ListCase &c = GetParam();
  Write(c.content);
  cDeverezuItems items;
  // Load comes first because the checks below read what it left in items, log and err. A bad line
  // makes it return false, yet the good lines around it are still expected in the list.
  EXPECT_EQ(Load(items), c.ok);
  EXPECT_THAT(Urls(items), ElementsAreArray(c.urls));
  std::vector<std::string> errors;
  for (int line : c.badLines)
      errors.push_back("ERROR: error in " + file + ", line " + std::to_string(line));
  EXPECT_THAT(log.Texts(LOG_ERR), ElementsAreArray(errors));
  EXPECT_THAT(log.Texts(LOG_INFO), ElementsAre("loading " + file));
  EXPECT_EQ(err, c.ok ? "" : "vdr: error while reading '" + file + "'\n");
}

const ListCase ListCases[] = {
  {"CommentsAndBlanksOnly", "# feeds\n\n   \n\t# more\n", true, {}, {}},
  {"SpacesAroundTheColon", "  News   :   http://a.example/rss  \n", true, {"http://a.example/rss"}, {}},
  {"NameEndsAtTheFirstColon", "News: http://a.example:8080/rss\n", true, {"http://a.example:8080/rss"}, {}},
  {"BareUrlTakesTheSchemeAsName", "http://a.example/rss\n", true, {"//a.example/rss"}, {}},
  {"HashInUrlStartsAComment", "News: http://a.example/rss#top\n", true, {"http://a.example/rss"}, {}},
  {"LineEndingInColonHasEmptyUrl", "News:\n", true, {""}, {}},
  {"CarriageReturnsAreTrailingSpace", "A: http://a.example/1\r\nB: http://b.example/2\r\n", true,
   {"http://a.example/1", "http://b.example/2"}, {}},
  {"EntriesKeepFileOrder", "A: u1\n# x\nB: u2\nC: u3\n", true, {"u1", "u2", "u3"}, {}},
  {"BadThirdLineAfterComments", "# one\n# two\nno colon here\nA: u1\n", false, {"u1"}, {3}},
  {"EveryKindOfBadLine",
   "A: u1\n"
   ": starts with the colon\n"
   "   : only white space before the colon\n"
   "\n"
   "no colon\n"
   "#: a comment, not an entry\n"
   "B: u2\n",
   false, {"u1", "u2"}, {2, 3, 5}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FeedListFiles, ::testing::ValuesIn(ListCases),
                         [](const ::testing::TestParamInfo<ListCase> &i) { return std::string(i.param.name); });

TEST_F(FeedList, MissingFileFailsWithTheStandardErrorLineOnly)
{
  cDeverezuItems items;
  EXPECT_FALSE(Load(items));
  EXPECT_THAT(Urls(items), IsEmpty());
  // Not even the "loading" line is logged here, unlike for a file that opens but has bad lines.
  EXPECT_THAT(log.Lines, IsEmpty());
  EXPECT_EQ(err, "vdr: error while reading '" + file + "'\n");
}

TEST_F(FeedList, DirectoryFailsAsAFileThatCannotBeOpened)
{
  cDeverezuItems items;
  Write("A: u1\n");
  ASSERT_TRUE(Load(items));
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  log.Lines.clear();
  EXPECT_FALSE(Load(items));
  EXPECT_THAT(Urls(items), IsEmpty());
  EXPECT_THAT(log.Texts(LOG_INFO), ElementsAre("loading " + file));
  EXPECT_THAT(log.Texts(LOG_ERR), ElementsAre(::testing::AllOf(::testing::StartsWith("ERROR ("),
                                                               ::testing::EndsWith(": " + file + ": Is a directory"))));
  EXPECT_EQ(err, "vdr: error while reading '" + file + "'\n");
  rmdir(file.c_str());
}

TEST_F(FeedList, LoadingTwiceReplacesTheFirstList)
{
  // One list object serves all three loads; appending would give u1, u2, u3 instead of u3 alone.
  cDeverezuItems items;
  Write("A: u1\nB: u2\n");
  ASSERT_TRUE(Load(items));
  Write("C: u3\n");
  EXPECT_TRUE(Load(items));
  EXPECT_THAT(Urls(items), ElementsAre("u3"));
  // A file gone by the second load empties the list too.
  unlink(file.c_str());
  EXPECT_FALSE(Load(items));
  EXPECT_THAT(Urls(items), IsEmpty());
}

// Parse itself, on lines the loader has not trimmed.
TEST(FeedListEntry, ParseTrimsTheUrlOnBothSides)
{
  // A null url marks a rejected line, after which Url() must still be null. "News:   " is accepted
  // and gives an empty string, not null.
  struct { const char *line; bool ok; const char *url; } cases[] = {
    {"News:\t  http://a.example/rss \t ", true, "http://a.example/rss"},
    {" News :x", true, "x"},
    {"News:   ", true, ""},
    {"News", false, nullptr},
    {":http://a.example/rss", false, nullptr},
    {" \t:http://a.example/rss", false, nullptr},
  };
  for (const auto &c : cases) {
      // A new entry for each line, so a URL from an earlier case cannot hide what a failed Parse
      // leaves.
      cDeverezuItem entry;
      EXPECT_EQ(entry.Parse(c.line), c.ok) << c.line;
      if (c.url)
         EXPECT_STREQ(entry.Url(), c.url) << c.line;
      else
         EXPECT_EQ(entry.Url(), nullptr) << c.line;
      }
}

} // namespace
