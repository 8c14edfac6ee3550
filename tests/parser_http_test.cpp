// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed transfer against a loopback server: what counts as a body to
// parse, what fails with -2, and how the copy of the body is kept.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feed/parser.h"
#include "feed/transfer.h"
#include "host/own/hoststate.h"
#include "support/http_server.h"
#include "support/memory.h"
#include "support/testutil.h"

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const char *const DownloadError = "Deverezu: cParser::DownloadAndParse(): couldn't download the stream";
const char *const TransferError = "Deverezu: cParser::DownloadAndParse(): transfer: ";
const size_t OneMiB = MaxBodyLength;

std::string CopyError(const std::string &Copy)
{
  return "Deverezu: cParser::DownloadAndParse(): couldn't write " + Copy;
}

std::string Feed(const std::string &Title)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
         "<item><title>" + Title + "</title><link>http://example.org/</link></item>"
         "</channel></rss>\n";
}

// A feed of exactly Size bytes, padded with a comment inside the root.
std::string FeedOfSize(const std::string &Title, size_t Size)
{
  std::string head = "<rss><channel><item><title>" + Title + "</title></item><!--";
  std::string tail = "--></channel></rss>";
  return head + std::string(Size - head.size() - tail.size(), 'p') + tail;
}

using testutil::ReadFile;
using testutil::Titles;
using testutil::WriteFile;

class ParserHttp : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    copyFile = dir + "/copy.vdr";
    copyAt.emplace(copyFile);
    cCharSetConv::SetSystemCharacterTable(nullptr);
  }
  void TearDown() override
  {
    Parser.items.Clear();
  }

  int Get(const std::string &Url)
  {
    logCapture.Lines.clear();
    return Parser.DownloadAndParse(Url.c_str());
  }
  std::vector<std::string> Log(void) const
  {
    std::vector<std::string> l;
    for (const auto &line : logCapture.Lines)
        l.push_back(line.text);
    return l;
  }
  // Names in the directory other than those given: left-over temporary files.
  std::vector<std::string> Strays(const std::vector<std::string> &Known) const
  {
    std::vector<std::string> s;
    for (const std::string &n : testutil::ListDir(dir))
        if (std::find(Known.begin(), Known.end(), n) == Known.end())
           s.push_back(n);
    return s;
  }

  testhttp::Server server;
  testutil::TempDir tmp{"deverezu-http"};
  std::string dir, copyFile;
  std::optional<testutil::CopyFileAt> copyAt;
  testutil::LogCapture logCapture{2};  // errors and info: the tests assert the whole log
  };

// --- Transfers that give a body to parse ---

struct OkCase {
  const char *name;
  // Sets up the server; returns the URL to fetch and sets the body expected.
  std::function<std::string(testhttp::Server &, std::string *Body)> setup;
  };
void PrintTo(const OkCase &C, std::ostream *Os) { *Os << C.name; }

class ParserHttpOk : public ParserHttp, public ::testing::WithParamInterface<OkCase> {};

TEST_P(ParserHttpOk, ParsesTheBodyAndKeepsItsCopy)
{
  std::string body;
  std::string url = GetParam().setup(server, &body);
  ASSERT_EQ(Get(url), 0);
  EXPECT_THAT(Titles(), ElementsAre("Served"));
  EXPECT_THAT(Log(), IsEmpty());
  struct stat st;
  ASSERT_EQ(lstat(copyFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(ReadFile(copyFile) == body) << "the copy differs from the body";
  EXPECT_THAT(Strays({"copy.vdr"}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Http, ParserHttpOk, ::testing::Values(
    OkCase{"ContentLength", [](testhttp::Server &s, std::string *b) {
      *b = Feed("Served");
      s.Serve("/feed", testhttp::Response::Ok(*b));
      return s.Url("/feed");
      }},
    OkCase{"ChunkedInSmallPieces", [](testhttp::Server &s, std::string *b) {
      *b = Feed("Served");
      testhttp::Response r = testhttp::Response::Ok(*b);
      r.chunked = true;
      r.chunkSize = 7;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }},
    OkCase{"EndedByClose", [](testhttp::Server &s, std::string *b) {
      *b = Feed("Served");
      testhttp::Response r = testhttp::Response::Ok(*b);
      r.contentLength = -2;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }},
    OkCase{"FiveRedirects", [](testhttp::Server &s, std::string *b) {
      *b = Feed("Served");
      s.Serve("/feed", testhttp::Response::Ok(*b));
      for (int i = 1; i <= 5; i++)
          s.Serve("/r" + std::to_string(i), testhttp::Response::Redirect(
              i == 5 ? "/feed" : s.Url("/r" + std::to_string(i + 1)), i % 2 ? 302 : 301));
      return s.Url("/r1");
      }},
    // A line break ahead of the declaration is passed over by the parser;
    // the copy keeps it.
    OkCase{"LineBreakBeforeDeclaration", [](testhttp::Server &s, std::string *b) {
      *b = "\r\n" + Feed("Served");
      s.Serve("/feed", testhttp::Response::Ok(*b));
      return s.Url("/feed");
      }},
    OkCase{"ContentLengthExactlyOneMiB", [](testhttp::Server &s, std::string *b) {
      *b = FeedOfSize("Served", OneMiB);
      s.Serve("/feed", testhttp::Response::Ok(*b));
      return s.Url("/feed");
      }},
    OkCase{"ChunkedExactlyOneMiB", [](testhttp::Server &s, std::string *b) {
      *b = FeedOfSize("Served", OneMiB);
      testhttp::Response r = testhttp::Response::Ok(*b);
      r.chunked = true;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }}),
    [](const ::testing::TestParamInfo<OkCase> &i) { return std::string(i.param.name); });

// --- Transfers that fail ---

struct FailCase {
  const char *name;
  // Sets up the server (Dir is the test's scratch directory); returns the URL.
  std::function<std::string(testhttp::Server &, const std::string &Dir)> setup;
  // What the info line after the error line says (a part of it).
  const char *why;
  };
void PrintTo(const FailCase &C, std::ostream *Os) { *Os << C.name; }

class ParserHttpFail : public ParserHttp, public ::testing::WithParamInterface<FailCase> {};

// Every case would parse into items if its body were taken; none may be, and
// the copy and the list of the earlier call must not survive or change.
TEST_P(ParserHttpFail, FailsWithoutTouchingTheCopy)
{
  const std::string earlier = Feed("Earlier");
  server.Serve("/earlier", testhttp::Response::Ok(earlier));
  ASSERT_EQ(Get(server.Url("/earlier")), 0);
  ASSERT_THAT(Titles(), ElementsAre("Earlier"));

  std::string url = GetParam().setup(server, dir);
  size_t before = testutil::HeapBytes();
  EXPECT_EQ(Get(url), -2);
  EXPECT_THAT(Log(), ElementsAre(DownloadError, AllOf(StartsWith(TransferError), HasSubstr(GetParam().why))));
  EXPECT_THAT(Titles(), IsEmpty());
  server.Stop();  // its copy of the response being sent is gone too
  size_t after = testutil::HeapBytes();
  EXPECT_LT(after, before + 256 * 1024) << "the part of the body that arrived is still held";
  EXPECT_TRUE(ReadFile(copyFile) == earlier) << "the copy was changed by a failed transfer";
  EXPECT_THAT(Strays({"copy.vdr", "local.xml"}), IsEmpty());
  EXPECT_EQ(server.Connections(), server.Requests()) << "a redirect was followed to another scheme";
}

INSTANTIATE_TEST_SUITE_P(Http, ParserHttpFail, ::testing::Values(
    FailCase{"NothingListening", [](testhttp::Server &, const std::string &) {
      testhttp::Server gone;
      gone.Stop();
      return gone.Url("/feed");
      }, "Couldn't connect to server"},
    FailCase{"Status404WithFeedBody", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Status(404, Feed("Error page")));
      return s.Url("/feed");
      }, "The requested URL returned error: 404"},
    FailCase{"Status500WithFeedBody", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Status(500, Feed("Error page")));
      return s.Url("/feed");
      }, "The requested URL returned error: 500"},
    FailCase{"SixRedirects", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Ok(Feed("Too far")));
      for (int i = 1; i <= 6; i++)
          s.Serve("/r" + std::to_string(i), testhttp::Response::Redirect(i == 6 ? "/feed" : "/r" + std::to_string(i + 1)));
      return s.Url("/r1");
      }, "Maximum (5) redirects followed"},
    FailCase{"RedirectToFileScheme", [](testhttp::Server &s, const std::string &dir) {
      WriteFile(dir + "/local.xml", Feed("Local file"));
      s.Serve("/feed", testhttp::Response::Redirect("file://" + dir + "/local.xml"));
      return s.Url("/feed");
      }, "Protocol \"file\" not supported"},
    FailCase{"RedirectToFtpScheme", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Redirect("ftp://127.0.0.1:" + std::to_string(s.Port()) + "/feed"));
      return s.Url("/feed");
      }, "Protocol \"ftp\" not supported"},
    FailCase{"ChunkedOverOneMiB", [](testhttp::Server &s, const std::string &) {
      testhttp::Response r = testhttp::Response::Ok(FeedOfSize("Too big", OneMiB + 1));
      r.chunked = true;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }, "the body is larger than 1048576 bytes"},
    FailCase{"UnannouncedOverOneMiB", [](testhttp::Server &s, const std::string &) {
      testhttp::Response r = testhttp::Response::Ok(FeedOfSize("Too big", 3 * OneMiB));
      r.contentLength = -2;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }, "the body is larger than 1048576 bytes"},
    FailCase{"DeclaredOverOneMiB", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Ok(FeedOfSize("Too big", OneMiB + 1)));
      return s.Url("/feed");
      }, "Maximum file size exceeded"},
    FailCase{"LengthLongerThanBody", [](testhttp::Server &s, const std::string &) {
      testhttp::Response r = testhttp::Response::Ok(Feed("Cut"));
      r.contentLength = (long long)r.body.size() + 100;
      s.Serve("/feed", r);
      return s.Url("/feed");
      }, "transfer closed with 100 bytes remaining"},
    FailCase{"ClosedMidChunkedBody", [](testhttp::Server &s, const std::string &) {
      testhttp::Response r = testhttp::Response::Ok(Feed("Cut"));
      r.chunked = true;
      r.chunkSize = 16;
      r.closeAfter = r.body.size() - 1;  // the root's end arrived whole; only the last line end is missing
      s.Serve("/feed", r);
      return s.Url("/feed");
      }, "transfer closed with outstanding read data"},
    FailCase{"MalformedUrl", [](testhttp::Server &s, const std::string &) {
      return "http://[127.0.0.1:" + std::to_string(s.Port()) + "/feed";
      }, "bad/illegal format"},
    FailCase{"SilentThenClosed", [](testhttp::Server &s, const std::string &) {
      s.Serve("/feed", testhttp::Response::Silent(200));
      return s.Url("/feed");
      }, "Empty reply from server"}),
    [](const ::testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

TEST_F(ParserHttp, EmptyBodyLeavesTheCopyAsItWas)
{
  const std::string earlier = Feed("Earlier");
  server.Serve("/earlier", testhttp::Response::Ok(earlier));
  server.Serve("/empty", testhttp::Response::Ok(""));
  ASSERT_EQ(Get(server.Url("/earlier")), 0);

  EXPECT_EQ(Get(server.Url("/empty")), 0);
  EXPECT_THAT(Titles(), IsEmpty());
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_TRUE(ReadFile(copyFile) == earlier) << "the copy was changed by an empty body";
}

// --- Whatever sits at the copy file's name is replaced, never written into ---

struct PlantCase {
  const char *name;
  // Puts something at Copy; returns the path of a file (present or not) that
  // must stay as it is.
  std::function<std::string(const std::string &Dir, const std::string &Copy)> plant;
  bool copyWritten;  // false: the name can't be replaced, the call still goes on
  };
void PrintTo(const PlantCase &C, std::ostream *Os) { *Os << C.name; }

// "absent", or "present:" and the content.
std::string Snapshot(const std::string &Path)
{
  struct stat st;
  if (lstat(Path.c_str(), &st) != 0)
     return "absent";
  return "present:" + ReadFile(Path);
}

class ParserCopyGuard : public ParserHttp, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(ParserCopyGuard, LeavesThePlantedFileAlone)
{
  std::string victim = GetParam().plant(dir, copyFile);
  const std::string before = Snapshot(victim);
  const std::string body = Feed("Served");
  server.Serve("/feed", testhttp::Response::Ok(body));

  EXPECT_EQ(Get(server.Url("/feed")), 0);
  EXPECT_THAT(Titles(), ElementsAre("Served"));
  if (GetParam().copyWritten)
     EXPECT_THAT(Log(), IsEmpty());
  else
     EXPECT_THAT(Log(), ElementsAre(CopyError(copyFile)));
  EXPECT_EQ(Snapshot(victim), before) << "written through into " << victim;
  struct stat st;
  ASSERT_EQ(lstat(copyFile.c_str(), &st), 0);
  if (GetParam().copyWritten) {
     EXPECT_TRUE(S_ISREG(st.st_mode));
     EXPECT_EQ(st.st_mode & 07777, 0600u);
     EXPECT_TRUE(ReadFile(copyFile) == body);
     }
  EXPECT_THAT(Strays({"copy.vdr", "victim"}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Planted, ParserCopyGuard, ::testing::Values(
    PlantCase{"Symlink", [](const std::string &dir, const std::string &copy) {
      std::string target = dir + "/victim";
      WriteFile(target, "precious");
      EXPECT_EQ(symlink(target.c_str(), copy.c_str()), 0);
      return target;
      }, true},
    PlantCase{"DanglingSymlink", [](const std::string &dir, const std::string &copy) {
      std::string target = dir + "/victim";
      EXPECT_EQ(symlink(target.c_str(), copy.c_str()), 0);
      return target;
      }, true},
    PlantCase{"HardLink", [](const std::string &dir, const std::string &copy) {
      std::string other = dir + "/victim";
      WriteFile(other, "planted");
      EXPECT_EQ(link(other.c_str(), copy.c_str()), 0);
      return other;
      }, true},
    PlantCase{"DirectoryAtTheName", [](const std::string &, const std::string &copy) {
      EXPECT_EQ(mkdir(copy.c_str(), 0755), 0);
      WriteFile(copy + "/inside", "inside");
      return copy + "/inside";
      }, false}),
    [](const ::testing::TestParamInfo<PlantCase> &i) { return std::string(i.param.name); });

// --- A copy that can't be written is logged on every call; the parse and
// the list are as they would be without it ---

// While it lives, a file can't grow past Bytes: writes beyond fail with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t Bytes)
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = saved;
    r.rlim_cur = Bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
  }

private:
  struct rlimit saved;
  sighandler_t oldHandler;
  };

struct UnwritableCase {
  const char *name;
  // Sets up the scratch directory; returns the copy file's path.
  std::function<std::string(const std::string &Dir)> setup;
  bool sizeLimit;  // the transfer runs with files limited to 100 bytes
  };
void PrintTo(const UnwritableCase &C, std::ostream *Os) { *Os << C.name; }

class ParserUnwritableCopy : public ParserHttp, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(ParserUnwritableCopy, LogsEveryCallAndListsTheFeed)
{
  const std::string copy = GetParam().setup(dir);
  testutil::CopyFileAt at(copy);
  const std::string body = FeedOfSize("Served", 5000);
  server.Serve("/feed", testhttp::Response::Ok(body));
  for (int call = 0; call < 2; call++) {
      std::optional<FileSizeLimit> limit;
      if (GetParam().sizeLimit)
         limit.emplace(100);
      EXPECT_EQ(Get(server.Url("/feed")), 0) << call;
      limit.reset();
      EXPECT_THAT(Titles(), ElementsAre("Served")) << call;
      EXPECT_THAT(Log(), ElementsAre(CopyError(copy))) << call;
      }
  struct stat st;
  EXPECT_NE(lstat(copy.c_str(), &st), 0) << "a cut-off copy is left at the name";
  EXPECT_THAT(Strays({}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Unwritable, ParserUnwritableCopy, ::testing::Values(
    UnwritableCase{"NoSuchDirectory", [](const std::string &dir) {
      return dir + "/missing/copy.vdr";
      }, false},
    // Our own earlier copy, rewritten in place until the limit stops it.
    UnwritableCase{"OwnCopyCutOffHalfway", [](const std::string &dir) {
      WriteFile(dir + "/copy.vdr", "<rss/>");
      chmod((dir + "/copy.vdr").c_str(), 0600);
      return dir + "/copy.vdr";
      }, true},
    // No earlier copy: the new file beside it is cut off.
    UnwritableCase{"NewCopyCutOffHalfway", [](const std::string &dir) {
      return dir + "/copy.vdr";
      }, true}),
    [](const ::testing::TestParamInfo<UnwritableCase> &i) { return std::string(i.param.name); });

// --- Our own earlier copy at the name: afterwards the name holds exactly
// the new body, as a file only its owner reads, whatever the earlier one
// was like; one that others could read is replaced, not written into ---

struct EarlierCopyCase {
  const char *name;
  std::string earlier;
  mode_t mode;
  };
void PrintTo(const EarlierCopyCase &C, std::ostream *Os) { *Os << C.name; }

class ParserEarlierCopy : public ParserHttp, public ::testing::WithParamInterface<EarlierCopyCase> {};

TEST_P(ParserEarlierCopy, HoldsTheNewBodyOnly)
{
  WriteFile(copyFile, GetParam().earlier);
  ASSERT_EQ(chmod(copyFile.c_str(), GetParam().mode), 0);
  // Someone who opened the earlier copy and keeps it open.
  int reader = open(copyFile.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const std::string body = Feed("Served");
  server.Serve("/feed", testhttp::Response::Ok(body));

  EXPECT_EQ(Get(server.Url("/feed")), 0);
  std::string seen;
  char buf[4096];
  for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;)
      seen.append(buf, size_t(n));
  close(reader);
  if (GetParam().mode != 0600) {
     EXPECT_TRUE(seen == GetParam().earlier) << "the new body reached a reader of a copy others could read";
     }
  EXPECT_THAT(Titles(), ElementsAre("Served"));
  struct stat st;
  ASSERT_EQ(lstat(copyFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_nlink, 1u);
  const std::string copy = ReadFile(copyFile);
  EXPECT_TRUE(copy == body) << "the copy holds " << copy.size() << " bytes, the body " << body.size();
  EXPECT_THAT(Strays({"copy.vdr"}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Earlier, ParserEarlierCopy, ::testing::Values(
    EarlierCopyCase{"Longer", FeedOfSize("Earlier", 100000), 0600},
    EarlierCopyCase{"Shorter", "<rss/>", 0600},
    EarlierCopyCase{"Empty", "", 0600},
    EarlierCopyCase{"WorldReadable", FeedOfSize("Earlier", 5000), 0644},
    EarlierCopyCase{"ReadOnly", FeedOfSize("Earlier", 5000), 0444}),
    [](const ::testing::TestParamInfo<EarlierCopyCase> &i) { return std::string(i.param.name); });

TEST_F(ParserHttp, SecondTransferReplacesTheFirstsCopy)
{
  const std::string first = FeedOfSize("First", 200000), second = Feed("Second");
  server.Serve("/first", testhttp::Response::Ok(first));
  server.Serve("/second", testhttp::Response::Ok(second));
  ASSERT_EQ(Get(server.Url("/first")), 0);
  ASSERT_TRUE(ReadFile(copyFile) == first);

  EXPECT_EQ(Get(server.Url("/second")), 0);
  EXPECT_THAT(Titles(), ElementsAre("Second"));
  EXPECT_TRUE(ReadFile(copyFile) == second);
}

// The one test of the default name, /tmp/deverezu.vdr, which may be a
// running VDR's: a child in a private /tmp makes the transfer, so nothing
// reaches the machine's file and no one else's write races with it.
TEST(ParserDefaultCopyFile, IsARegularFileWeOwnAfterATransfer)
{
  ASSERT_EQ(testutil::DefaultCopyName(), "/tmp/deverezu.vdr");
  const std::string feed = Feed("Served");
  testhttp::Server server;
  server.Serve("/feed", testhttp::Response::Ok(feed));
  const std::string url = server.Url("/feed");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
     // No assertions here: what is wrong goes to the parent as one line.
     close(report[0]);
     auto fail = [&](int code, const std::string &reason) {
       (void)!write(report[1], reason.data(), reason.size());
       _exit(code);
       };
     std::string why;
     if (!testutil::EnterPrivateTmp(&why))
        fail(77, why);
     SetCopyFileName(testutil::DefaultCopyName().c_str());
     testutil::LogCapture log;
     if (Parser.DownloadAndParse(url.c_str()) != cParser::Parsed)
        fail(1, "DownloadAndParse failed");
     struct stat st;
     if (lstat("/tmp/deverezu.vdr", &st) != 0)
        fail(1, "no /tmp/deverezu.vdr after the transfer");
     if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0600)
        fail(1, "/tmp/deverezu.vdr: mode " + std::to_string(st.st_mode) + ", owner " + std::to_string(st.st_uid) +
                ", not a regular file of this user's with mode 0600");
     if (ReadFile("/tmp/deverezu.vdr") != feed)
        fail(1, "/tmp/deverezu.vdr does not hold the body");
     _exit(0);
     }
  close(report[1]);
  std::string why;
  char buf[512];
  for (ssize_t n; (n = read(report[0], buf, sizeof(buf))) > 0;)
      why.append(buf, size_t(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 77)
     GTEST_SKIP() << "no private /tmp to write the default name in (" << why << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << why;
}

// --- The test server itself: others rely on it stopping cleanly ---

TEST(TestHttpServer, StopEndsASilentConnectionPromptly)
{
  testhttp::Server server;
  server.Serve("/slow", testhttp::Response::Silent(20000));
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(server.Port());
  ASSERT_EQ(connect(fd, (sockaddr *)&addr, sizeof(addr)), 0);
  const char req[] = "GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(send(fd, req, sizeof(req) - 1, 0), (ssize_t)(sizeof(req) - 1));
  for (int i = 0; i < 200 && server.Hits("/slow") == 0; i++)
      usleep(10000);
  ASSERT_EQ(server.Hits("/slow"), 1);

  auto start = std::chrono::steady_clock::now();
  server.Stop();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(2));
  char c;
  EXPECT_EQ(recv(fd, &c, 1, 0), 0) << "the silent connection was not closed";
  close(fd);
}

} // namespace
