// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fault injection: broken servers and hostile documents on a loopback server.
// Each case checks the return code, the error log line, the copy file, the
// items, that nothing stays allocated, and the on-screen message in the
// terminal host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "support/blocks.h"
#include "support/feeds.h"
#include "support/memory.h"
#include "support/testutil.h"
#include "support/http_server.h"


namespace {

const char DownloadError[] = "Deverezu: cParser::DownloadAndParse(): couldn't download the stream";
const char ParseErrorStart[] = "Deverezu: cParser::DownloadAndParse(): Parse error at line ";
const char CantDownload[] = "Can't download Deverezu item!";
const char CantParse[] = "Can't parse Deverezu item!";
const char OldCopy[] = "the copy of an earlier transfer";

std::string Feed(int Items)
{
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>F</title>\n";
  for (int i = 1; i <= Items; i++)
      doc += "<item><title>Item " + std::to_string(i) + "</title><description>Some &lt;b&gt;text&lt;/b&gt; " +
             std::string(200, 'x') + "</description></item>\n";
  return doc + "</channel></rss>\n";
}

std::string Gzip(const std::string &Data, const std::string &Scratch)
{
  std::string in = Scratch + "/gz.in", out;
  testutil::WriteFile(in, Data);
  std::string cmd = "gzip -c -9 '" + in + "' > '" + in + ".gz'";
  if (system(cmd.c_str()) != 0 || !testutil::ReadFile(in + ".gz", &out))
     ADD_FAILURE() << "gzip failed";
  return out;
}

long PeakRssKb(void)
{
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}


// Reports whether a watched file was opened (by anyone) since Arm().
class OpenWatch {
public:
  explicit OpenWatch(const std::string &Path)
  {
    fd = inotify_init1(IN_NONBLOCK);
    if (fd >= 0)
       inotify_add_watch(fd, Path.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch()
  {
    if (fd >= 0)
       close(fd);
  }
  bool Valid(void) const { return fd >= 0; }
  bool Opened(void)
  {
    char buf[4096];
    return read(fd, buf, sizeof(buf)) > 0;
  }

private:
  int fd = -1;
  };

enum class Copy { Untouched, Body };

struct Fault {
  const char *name;
  // Sets up the server (and files) and returns the body the server sends,
  // as the copy file should then hold it.
  std::function<std::string(testhttp::Server &, const testutil::TempDir &)> setup;
  int rc;
  std::vector<std::string> errorLog;  // the lines logged at error level, exact
  const char *message;   // on screen, or null for none
  int items;
  Copy copy;
  bool slow = false;     // the 30-second time-out: normal build only
  std::function<void(testhttp::Server &, const testutil::TempDir &)> extraCheck = nullptr;
  };

void PrintTo(const Fault &F, std::ostream *Os) { *Os << F.name; }

std::string ParseError(int Line, const char *Text)
{
  return std::string(ParseErrorStart) + std::to_string(Line) + ":\n" + Text + "\n";
}

// A setup that serves Body as a plain 200 response.
std::function<std::string(testhttp::Server &, const testutil::TempDir &)> ServesOk(const std::string &Body)
{
  return [Body](testhttp::Server &s, const testutil::TempDir &) {
    s.Serve("/feed", testhttp::Response::Ok(Body));
    return Body;
    };
}

// A setup part that serves R under /feed.
std::function<void(testhttp::Server &)> Serving(const testhttp::Response &R)
{
  return [R](testhttp::Server &s) { s.Serve("/feed", R); };
}

// The server answers every path with its response under /feed; the feed
// URL is always /feed.
std::vector<Fault> Faults(void)
{
  using testhttp::Response;
  std::vector<Fault> f;
  // Transfers that must fail: nothing listed, the earlier copy kept.
  Response half = Response::Ok(Feed(50));
  half.closeAfter = half.body.size() / 2;
  Response halfChunked = half;
  halfChunked.chunked = true;
  halfChunked.chunkSize = 1000;
  Response big = Response::Ok(testutil::TinyItems(40000));
  Response bigUnannounced = big;
  bigUnannounced.contentLength = -2;
  Response bigChunked = big;
  bigChunked.chunked = true;
  const struct {
    const char *name;
    std::function<void(testhttp::Server &)> serve;
    bool slow;
  } failedTransfers[] = {
    {"ClosedMidBody", Serving(half), false},
    {"ClosedMidChunkedBody", Serving(halfChunked), false},
    {"SilentServerTimesOut", Serving(Response::Silent(45000)), true},
    {"RedirectLoop",
     [](testhttp::Server &s) {
       s.Serve("/feed", Response::Redirect(s.Url("/loop")));
       s.Serve("/loop", Response::Redirect(s.Url("/feed")));
       },
     false},
    // The error page is itself a well-formed feed: listing it would report
    // a failure as success.
    {"Status500", Serving(Response::Status(500, Feed(2))), false},
    {"Status503", Serving(Response::Status(503, Feed(2))), false},
    {"OverOneMiBWithLength", Serving(big), false},
    {"OverOneMiBWithoutLength", Serving(bigUnannounced), false},
    {"OverOneMiBChunked", Serving(bigChunked), false},
  };
  for (const auto &t : failedTransfers)
      f.push_back({t.name,
                   [serve = t.serve](testhttp::Server &s, const testutil::TempDir &) {
                     serve(s);
                     return std::string();
                     },
                   -2, {DownloadError}, CantDownload, 0, Copy::Untouched, t.slow});
  f.push_back({"OverOneMiBWithLyingSmallLength",
               [](testhttp::Server &s, const testutil::TempDir &) {
                 // Announces less than it sends: only the announced bytes count.
                 Response r = Response::Ok(testutil::TinyItems(40000));
                 r.contentLength = 5 + 29 * 3;
                 s.Serve("/feed", r);
                 return r.body.substr(0, r.contentLength);
                 },
               -3, {ParseError(1, "no element found")}, CantParse, 3, Copy::Body});
  f.push_back({"GzipOfOverOneMiB",
               // We ask for no content coding, so a gzip body stays the raw
               // bytes it was sent as: a small non-XML body, never inflated.
               [](testhttp::Server &s, const testutil::TempDir &d) {
                 Response r = Response::Ok(Gzip(testutil::TinyItems(100000), d.Path()));
                 r.headers.push_back({"Content-Encoding", "gzip"});
                 s.Serve("/feed", r);
                 return r.body;
                 },
               -3, {ParseError(1, "not well-formed (invalid token)")}, CantParse, 0, Copy::Body});
  f.push_back({"InvalidUtf8",
               ServesOk("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss><channel>\n"
                        "<item><title>fine</title></item>\n<item><title>bad \xC3\x28 \xFF\xFE</title></item>\n"
                        "</channel></rss>\n"),
               -3, {ParseError(4, "not well-formed (invalid token)")}, CantParse, 1, Copy::Body});
  f.push_back({"UndeclaredEncodingName",
               ServesOk("<?xml version=\"1.0\" encoding=\"x-nobody-declared-this\"?>\n"
                        "<rss><channel><item><title>t</title></item></channel></rss>\n"),
               -3, {ParseError(1, "unknown encoding")}, CantParse, 0, Copy::Body});
  f.push_back({"BillionLaughs",
               ServesOk([] {
                 std::string body = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY l0 \"ha\">\n";
                 for (int i = 1; i <= 9; i++)
                     body += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
                       std::string refs;
                       for (int k = 0; k < 10; k++)
                           refs += "&l" + std::to_string(i - 1) + ";";
                       return refs;
                       }() + "\">\n";
                 body += "]>\n<rss><channel><item><title>&l9;</title></item></channel></rss>\n";
                 return body;
                 }()),
               -3,
               {ParseError(14, "limit on input amplification factor (from DTD and entities) breached"),
                "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
                "times its size"},
               CantParse, 0, Copy::Body});
  // External entities and DTDs: nothing may be fetched or opened.
  for (bool dtdOverHttp : {true, false}) {
      f.push_back({dtdOverHttp ? "ExternalDtdOverHttpAndFileEntity" : "ExternalDtdFileAndHttpEntity",
                   [dtdOverHttp](testhttp::Server &s, const testutil::TempDir &d) {
                     testutil::WriteFile(d / "secret", "SECRET");
                     testutil::WriteFile(d / "evil.dtd", "<!ENTITY ext3 \"FROM-DTD\">");
                     s.Serve("/evil.dtd", testhttp::Response::Ok("<!ENTITY ext3 \"FROM-DTD\">", "text/plain"));
                     s.Serve("/entity", testhttp::Response::Ok("FROM-HTTP", "text/plain"));
                     std::string dtd = dtdOverHttp ? s.Url("/evil.dtd") : testutil::FileUrl(d / "evil.dtd");
                     std::string ent = dtdOverHttp ? testutil::FileUrl(d / "secret") : s.Url("/entity");
                     std::string body = "<?xml version=\"1.0\" standalone=\"no\"?>\n<!DOCTYPE rss SYSTEM \"" + dtd +
                                        "\" [\n<!ENTITY ext SYSTEM \"" + ent +
                                        "\">\n]>\n<rss><channel><item><title>A&ext;B&ext3;C</title></item>"
                                        "</channel></rss>\n";
                     s.Serve("/feed", testhttp::Response::Ok(body));
                     return body;
                     },
                   0, {}, nullptr, 1, Copy::Body, false,
                   [](testhttp::Server &s, const testutil::TempDir &) {
                     EXPECT_EQ(s.Hits("/evil.dtd"), 0);
                     EXPECT_EQ(s.Hits("/entity"), 0);
                     EXPECT_THAT(testutil::Titles(), ::testing::ElementsAre("ABC"));
                     }});
      }
  f.push_back({"Nesting100000Deep",
               ServesOk([] {
                 std::string body = "<rss><channel><item><title>deep</title>";
                 for (int i = 0; i < 100000; i++)
                     body += "<a>";
                 body += "x";
                 for (int i = 0; i < 100000; i++)
                     body += "</a>";
                 body += "</item></channel></rss>";
                 return body;
                 }()),
               0, {}, nullptr, 1, Copy::Body});
  f.push_back({"TinyItems35000",
               ServesOk(testutil::TinyItems(35000)),
               0, {}, nullptr, 35000, Copy::Body});
  return f;
}

class ServerFaults : public ::testing::TestWithParam<Fault> {
protected:
  void SetUp() override
  {
    copyPath = scratch / "copy.vdr";
    copyAt.emplace(copyPath);
    cCharSetConv::SetSystemCharacterTable(nullptr);
  }
  void TearDown() override
  {
    Parser.items.Clear();
  }
  testutil::TempDir scratch{"deverezu-robust"};
  std::string copyPath;
  std::optional<testutil::CopyFileAt> copyAt;
  };

TEST_P(ServerFaults, FailsCleanlyOrParses)
{
  const Fault &fault = GetParam();
  if (fault.slow && testutil::Sanitized)
     GTEST_SKIP() << "the 30-second time-out runs in the normal build only";
  testhttp::Server server;
  std::string body = fault.setup(server, scratch);
  std::string url = server.Url("/feed");

  // The terminal host runs the same feed at the same time, so the slow case
  // costs its time-out once.
  std::string termhost = std::string(BUILD_DIR) + "/termhost";
  ASSERT_EQ(access(termhost.c_str(), X_OK), 0) << termhost << " not built";
  ASSERT_TRUE(testutil::WriteFeedList(scratch / "conf", "Feed: " + url + "\n"));
  testutil::Process host({termhost, "-c", scratch / "conf", "-L", BUILD_DIR, "-P", "deverezu", "-l", "1", "--open",
                          "deverezu", "--keys", "Back"},
                         scratch / "termhost.out", scratch / "termhost.err");

  OpenWatch secretWatch(scratch / "secret"), dtdWatch(scratch / "evil.dtd");
  testutil::WriteFile(copyPath, OldCopy);

  testutil::LogCapture capture(3);
  std::vector<hoststate::LogLine> &log = capture.Lines;
  long peakBefore = PeakRssKb();
  int rc = Parser.DownloadAndParse(url.c_str());
  long peakGrowthKb = PeakRssKb() - peakBefore;

  EXPECT_EQ(rc, fault.rc);
  // Debug lines of the channel and the setters come between them, and info
  // lines: the transfer's reason, a body read again in the fallback encoding.
  std::vector<std::string> errorLines;
  for (const hoststate::LogLine &l : log) {
      if (l.priority == LOG_ERR) {
         errorLines.push_back(l.text);
         }
      else if (l.priority == LOG_INFO) {
         EXPECT_THAT(l.text, ::testing::AnyOf(
             ::testing::StartsWith("Deverezu: cParser::DownloadAndParse(): transfer: "),
             ::testing::StartsWith("Deverezu: cParser::DownloadAndParse(): no encoding declared and not UTF-8: read as ")));
         }
      }
  EXPECT_EQ(errorLines, fault.errorLog);
  EXPECT_EQ(Parser.items.Count(), fault.items);
  EXPECT_THAT(testutil::Titles(), ::testing::Each(::testing::Not(::testing::IsEmpty())));
  if (fault.extraCheck)
     fault.extraCheck(server, scratch);
  std::string copy;
  ASSERT_TRUE(testutil::ReadFile(copyPath, &copy));
  if (fault.copy == Copy::Untouched)
     EXPECT_EQ(copy, OldCopy);
  else
     EXPECT_TRUE(copy == body) << "copy file holds " << copy.size() << " bytes, the body " << body.size();
  if (secretWatch.Valid()) {
     EXPECT_FALSE(secretWatch.Opened()) << "an external entity file was opened";
     }
  if (dtdWatch.Valid()) {
     EXPECT_FALSE(dtdWatch.Opened()) << "an external DTD file was opened";
     }

  Parser.items.Clear();
  EXPECT_TRUE(testutil::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
  if (!testutil::Sanitized) {
     // Memory in proportion to the input: fixed-size records would need
     // hundreds of MB for the tiny items and the deep nesting.
     EXPECT_LT(peakGrowthKb, 64 * 1024) << "peak resident memory grew by " << peakGrowthKb << " KB";
     }

  testutil::ProcessResult r = host.Wait(60);
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
  std::vector<testutil::Block> blocks = testutil::Blocks(r.out);
  ASSERT_EQ(blocks.size(), 2u) << r.out;
  // The start block shows the plugin's menu, opened from the main menu.
  const testutil::Block &menu = blocks[0];
  EXPECT_EQ(menu.head, "start");
  ASSERT_FALSE(menu.lines.empty()) << r.out;
  EXPECT_EQ(menu.lines[0], "T:Select Deverezu item");
  int rows = 0, errors = 0;
  std::string shown;
  for (const std::string &line : menu.lines) {
      if (line.rfind("S:", 0) == 0 || line.rfind("I:", 0) == 0)
         rows++;
      if (line.rfind("M:error:", 0) == 0) {
         errors++;
         shown = line.substr(8);
         }
      }
  // The screen shows a page of ten rows.
  EXPECT_EQ(rows, fault.message ? 0 : std::min(fault.items, 10));
  if (fault.message) {
     EXPECT_EQ(errors, 1);
     EXPECT_EQ(shown, fault.message);
     }
  else {
     EXPECT_EQ(errors, 0) << shown;
     }
}

INSTANTIATE_TEST_SUITE_P(Robust, ServerFaults, ::testing::ValuesIn(Faults()),
                         [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

// The copy file's path taken over by something else: the parse goes on and
// what is there is never written through.
enum class Planted { Symlink, Directory, OtherUsersFile };

std::string PlantedName(const ::testing::TestParamInfo<Planted> &Info)
{
  static const char *names[] = {"Symlink", "Directory", "OtherUsersFile"};
  return names[int(Info.param)];
}

void PrintTo(Planted P, std::ostream *Os) { *Os << PlantedName(::testing::TestParamInfo<Planted>(P, 0)); }

class CopyPath : public ::testing::TestWithParam<Planted> {};

TEST_P(CopyPath, NeverWritesThroughWhatIsPlanted)
{
  testutil::TempDir scratch{"deverezu-robust"};
  std::string path = scratch / "deverezu.vdr";
  std::string body = Feed(3);
  testutil::WriteFile(scratch / "feed.xml", body);
  switch (GetParam()) {
    case Planted::Symlink:
         ASSERT_TRUE(testutil::WriteFile(scratch / "target", "target"));
         ASSERT_EQ(symlink((scratch / "target").c_str(), path.c_str()), 0);
         break;
    case Planted::Directory:
         ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
         ASSERT_TRUE(testutil::WriteFile(path + "/inside", "inside"));
         break;
    case Planted::OtherUsersFile:
         if (geteuid() != 0)
            GTEST_SKIP() << "planting another user's file needs root";
         ASSERT_TRUE(testutil::WriteFile(path, "planted"));
         ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
         // A second name for the planted file shows whether it was written into.
         ASSERT_EQ(link(path.c_str(), (scratch / "target").c_str()), 0);
         break;
    }
  std::vector<std::string> namesBefore = testutil::ListDir(scratch.Path());
  testutil::CopyFileAt copyAt(path);
  testutil::LogCapture capture(SysLogLevel);
  std::vector<hoststate::LogLine> &log = capture.Lines;
  int rc = Parser.DownloadAndParse(testutil::FileUrl(scratch / "feed.xml").c_str());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Parser.items.Count(), 3);
  // Only a name that can't be replaced is an error, logged as such.
  std::vector<std::string> errors;
  for (const hoststate::LogLine &l : log)
      if (l.priority == LOG_ERR)
         errors.push_back(l.text);
  std::vector<std::string> expected;
  if (GetParam() == Planted::Directory)
     expected.push_back("Deverezu: cParser::DownloadAndParse(): couldn't write " + path);
  EXPECT_EQ(errors, expected);

  std::string content;
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  switch (GetParam()) {
    case Planted::Symlink:
    case Planted::OtherUsersFile:
         ASSERT_TRUE(testutil::ReadFile(scratch / "target", &content));
         EXPECT_EQ(content, GetParam() == Planted::Symlink ? "target" : "planted");
         // Either left alone or replaced by a regular file of ours with the body.
         if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
            ASSERT_TRUE(testutil::ReadFile(path, &content));
            EXPECT_EQ(content, body);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            }
         else if (GetParam() == Planted::Symlink) {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            }
         else {
            EXPECT_EQ(st.st_uid, 65534u);
            }
         break;
    case Planted::Directory:
         EXPECT_TRUE(S_ISDIR(st.st_mode));
         ASSERT_TRUE(testutil::ReadFile(path + "/inside", &content));
         EXPECT_EQ(content, "inside");
         EXPECT_EQ(testutil::ListDir(path).size(), 1u);
         break;
    }
  // No temporary file left behind.
  EXPECT_EQ(testutil::ListDir(scratch.Path()).size(), namesBefore.size());
  Parser.items.Clear();
}

INSTANTIATE_TEST_SUITE_P(Robust, CopyPath,
                         ::testing::Values(Planted::Symlink, Planted::Directory, Planted::OtherUsersFile),
                         PlantedName);

} // namespace
