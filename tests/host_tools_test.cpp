// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's general tools: the results must be those the VDR host
// gives for the same calls, since the plugin is built against both.
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vdr/config.h>
#include <vdr/i18n.h>
#include <vdr/tools.h>
#include "host/own/hoststate.h"
#include "support/testutil.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Found by argument lookup from the vector and matcher comparisons.
namespace hoststate {
static bool operator==(const LogLine &A, const LogLine &B)
{
  return A.priority == B.priority && A.text == B.text;
}
static void PrintTo(const LogLine &L, std::ostream *Os)
{
  *Os << "{" << L.priority << ", \"" << L.text << "\"}";
}
} // namespace hoststate

namespace {

// Captures the log, and puts back the global host settings a test changes.
class HostTools : public ::testing::Test {
protected:
  void TearDown() override
  {
    cCharSetConv::SetSystemCharacterTable(NULL);
  }
  testutil::LogCapture capture{3};
  std::vector<hoststate::LogLine> &log = capture.Lines;
  };

// --- Text tools ---------------------------------------------------------------

// compactspace as the host defines it, written the slow and obvious way, to
// check the linear version against on random texts.
std::string CompactReference(std::string S)
{
  size_t b = 0;
  while (b < S.size() && (unsigned char)S[b] >= 1 && (unsigned char)S[b] <= ' ')
        b++;
  S.erase(0, b);
  while (!S.empty() && isspace((unsigned char)S.back()))
        S.pop_back();
  for (size_t p = 0; p < S.size(); p++) {
      size_t q = p;
      while (q < S.size() && (unsigned char)S[q] <= ' ')
            q++;
      if (q - p > 1)
         S.erase(p + 1, q - p - 1);
      }
  return S;
}

struct TextCase {
  const char *in;
  const char *out;
  };

TEST_F(HostTools, CompactspaceCutsRunsToTheirFirstByte)
{
  const TextCase cases[] = {
    {"", ""},
    {"   ", ""},
    {" \t\n\r ", ""},
    {"a", "a"},
    {"  a  b  ", "a b"},
    {"a\t\t b", "a\tb"},
    {"a\n \tb", "a\nb"},
    {"a \n\tb", "a b"},
    {"\n\nfirst line\r\n\r\nsecond\n", "first line\rsecond"},
    {"\x01\x02" "a", "a"},            // leading run: every byte 1..0x20
    {"a\x01 b", "a\x01" "b"},         // a control byte starts a run too
    {"a \x01", "a "},                 // trailing: only isspace goes, then the run is cut
    {"a\x01\x1f", "a\x01"},
    {"\xc3\xa4  \xc3\xb6", "\xc3\xa4 \xc3\xb6"},  // bytes above 0x7f are text
  };
  for (const TextCase &c : cases) {
      std::string buf(c.in);
      char *r = compactspace(&buf[0]);
      EXPECT_EQ(r, &buf[0]) << "returns its argument";
      EXPECT_STREQ(buf.c_str(), c.out) << "input: \"" << c.in << "\"";
      }
  EXPECT_EQ(compactspace(nullptr), nullptr);
}

TEST_F(HostTools, CompactspaceAgreesWithTheHostRuleOnRandomTexts)
{
  // Dense white space, and long plain runs (so whole eight-byte words are
  // moved) with the bytes at the edges of the white-space range: '!' just
  // above it, 0x7f and bytes with the high bit.
  const std::string alphabets[] = {
    std::string(" \t\n\r\x01\x1f" "ab\xc3\xa4", 10) + " ",
    std::string("abcdefgh!!!\x7f\x80\xa1\xff\xc3\xa4xyz!a ", 22) + "\x20\t\x1f\x01",
    };
  std::mt19937 rng(12345);
  for (const std::string &alphabet : alphabets) {
      std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 80);
      for (int round = 0; round < 5000; round++) {
          std::string in;
          for (size_t n = length(rng); n > 0; n--)
              in += alphabet[pick(rng)];
          std::string buf(in);
          compactspace(&buf[0]);
          ASSERT_EQ(std::string(buf.c_str()), CompactReference(in)) << "input bytes: " << ::testing::PrintToString(in);
          }
      }
}

TEST_F(HostTools, StripspaceAndIsempty)
{
  const TextCase strip[] = {
    {"", ""},
    {"a \t\r\n\v\f", "a"},
    {"  a b  ", "  a b"},
    {"   ", ""},
    {"a\x01", "a\x01"},  // isspace, not skipspace's 1..0x20
  };
  for (const TextCase &c : strip) {
      std::string buf(c.in);
      EXPECT_EQ(stripspace(&buf[0]), &buf[0]);
      EXPECT_STREQ(buf.c_str(), c.out) << "input: \"" << c.in << "\"";
      }
  EXPECT_EQ(stripspace(nullptr), nullptr);

  const struct {
    const char *s;
    bool empty;
  } empties[] = {
    {nullptr, true}, {"", true}, {" \t\n", true}, {"\x01\x1f", true}, {" a ", false}, {"\xc2\xa0", false},
  };
  for (const auto &c : empties)
      EXPECT_EQ(isempty(c.s), c.empty) << (c.s ? c.s : "(null)");
}

TEST_F(HostTools, SkipspaceStopsAtFirstByteAboveSpace)
{
  const char *s = " \x01\tx y";
  // A blank, 0x01 and a tab are passed over, which makes 3. A text that already starts above the
  // blank comes back unchanged.
  EXPECT_EQ(skipspace(s), s + 3);
  EXPECT_EQ(skipspace(s + 3), s + 3);
  const char *blank = " \n";
  // At the end of an all-blank text the result points to the closing NUL, not to null, so it can
  // be read as an empty string.
  EXPECT_EQ(skipspace(blank), blank + 2);
}

struct CopyCase {
  const char *table;  // system character table, null for UTF-8
  const char *src;
  int n;
  const char *out;
  };

// The destination is bigger than n and prefilled, so a write past room n shows.
TEST_F(HostTools, CopiesStayWithinRoomAndCutAtCharacterBoundaries)
{
  const CopyCase cases[] = {
    {nullptr, "a\xc3\xa4", 4, "a\xc3\xa4"},
    {nullptr, "a\xc3\xa4", 3, "a"},                        // 2-byte letter does not fit
    {nullptr, "\xe2\x82\xac" "x", 4, "\xe2\x82\xac"},      // euro sign, 3 bytes
    {nullptr, "\xe2\x82\xac", 3, ""},
    {nullptr, "\xf0\x9f\x98\x80", 4, ""},                  // 4-byte character
    {nullptr, "\xf0\x9f\x98\x80" "z", 5, "\xf0\x9f\x98\x80"},
    {nullptr, "\xc3x", 2, "\xc3"},                          // a lone lead byte counts as one
    {nullptr, "\xf8\x80\x80\x80", 3, "\xf8\x80"},            // no 4-byte lead: byte by byte
    {nullptr, "\xe2\x82x", 2, "\xe2"},                      // a 3-byte lead cut short: one byte
    {nullptr, "abc", 1, ""},
    {"ISO-8859-15", "a\xc3\xa4", 3, "a\xc3"},                // not UTF-8: plain byte cut
    {"ISO-8859-15", "\xe2\x82\xac", 3, "\xe2\x82"},
    {"ISO-8859-15", "abc", 10, "abc"},
  };
  for (const CopyCase &c : cases) {
      cCharSetConv::SetSystemCharacterTable(c.table);
      char dest[16];
      memset(dest, '#', sizeof(dest));
      EXPECT_EQ(Utf8Strn0Cpy(dest, c.src, c.n), dest);
      EXPECT_STREQ(dest, c.out) << "table " << (c.table ? c.table : "UTF-8") << ", n " << c.n;
      for (int i = c.n; i < int(sizeof(dest)); i++)
          ASSERT_EQ(dest[i], '#') << "byte " << i << " written with room " << c.n;
      }

  const struct {
    const char *src;
    size_t n;
    const char *out;
  } plain[] = {{"abc", 3, "ab"}, {"abc", 4, "abc"}, {"abc", 10, "abc"}, {"abc", 1, ""}, {"", 5, ""}};
  for (const auto &c : plain) {
      char dest[16];
      memset(dest, '#', sizeof(dest));
      EXPECT_EQ(strn0cpy(dest, c.src, c.n), dest);
      EXPECT_STREQ(dest, c.out) << "n " << c.n;
      for (size_t i = c.n; i < sizeof(dest); i++)
          ASSERT_EQ(dest[i], '#') << "byte " << i << " written with room " << c.n;
      }
}

TEST_F(HostTools, SystemCharacterTableIsNullForUtf8AndACopyOtherwise)
{
  for (const char *utf8 : {"UTF-8", "utf-8", "Utf-8", "utf8", "UTF8"}) {
      cCharSetConv::SetSystemCharacterTable("ISO-8859-1");
      cCharSetConv::SetSystemCharacterTable(utf8);
      EXPECT_EQ(cCharSetConv::SystemCharacterTable(), nullptr) << utf8;
      }
  cCharSetConv::SetSystemCharacterTable("ISO-8859-1");
  cCharSetConv::SetSystemCharacterTable(NULL);
  EXPECT_EQ(cCharSetConv::SystemCharacterTable(), nullptr);

  char name[] = "ISO-8859-15";
  cCharSetConv::SetSystemCharacterTable(name);
  name[0] = 'X';
  EXPECT_STREQ(cCharSetConv::SystemCharacterTable(), "ISO-8859-15");
}

// --- cString -------------------------------------------------------------------

TEST_F(HostTools, CStringOwnsAndCopiesItsText)
{
  // The format asks for a width of five with zeros and one decimal, so 3.14159 becomes "003.1".
  cString s = cString::sprintf("%s:%d:%05.1f", "feed", 42, 3.14159);
  EXPECT_STREQ(*s, "feed:42:003.1");

  cString copy(s);
  s = "other";
  EXPECT_STREQ(*copy, "feed:42:003.1");
  EXPECT_STREQ(*s, "other");

  // The source lies inside the buffer that s is about to give up: "other" from its third letter is
  // "her". The new text has to be copied before the old one is freed.
  s = *s + 2;  // from inside its own text
  EXPECT_STREQ(*s, "her");
  s = s;
  EXPECT_STREQ(*s, "her");

  // A cString without a text holds null, which is not the same as "", and assigning it carries the
  // null over.
  cString empty;
  EXPECT_EQ((const char *)empty, nullptr);
  copy = empty;
  EXPECT_EQ(*copy, nullptr);

  cString taken(strdup("taken"), true);  // freed by cString; a leak shows in the LSan build
  EXPECT_STREQ(taken, "taken");

  // 5002 characters must come out whole, so the result may not be limited by a buffer of fixed
  // size.
  std::string big(5000, 'x');
  EXPECT_EQ(std::string(*cString::sprintf("<%s>", big.c_str())), "<" + big + ">");
}

TEST_F(HostTools, AddDirectoryJoinsWithOneSlash)
{
  EXPECT_STREQ(*AddDirectory("/etc/vdr/plugins", "deverezu.conf"), "/etc/vdr/plugins/deverezu.conf");
  EXPECT_STREQ(*AddDirectory("dir", "file"), "dir/file");
}

// --- cReadLine -----------------------------------------------------------------

TEST_F(HostTools, ReadLineStripsLineEndsAndTakesAnyLength)
{
  std::string longLine(70000, 'x');
  longLine[0] = 'L';
  const std::string content =
      "one\r\n" "two\n" "\n" "\r\n" "a\rb\n" "cr\r\r\n" + longLine + "\n" "last";
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(content.data(), 1, content.size(), f);
  rewind(f);

  cReadLine reader;
  std::vector<std::string> lines;
  for (char *s; (s = reader.Read(f)) != NULL; )
      lines.push_back(s);
  EXPECT_EQ(reader.Read(f), nullptr) << "stays at end of file";
  fclose(f);
  EXPECT_THAT(lines, ElementsAre("one", "two", "", "", "a\rb", "cr\r", longLine, "last"));
}

// --- Lists ---------------------------------------------------------------------

class cTracked : public cListObject {
public:
  explicit cTracked(char Name, std::string *Destroyed = nullptr): name(Name), destroyed(Destroyed) {}
  ~cTracked() override { if (destroyed) *destroyed += name; }
  char name;
  std::string *destroyed;
  };

// The order forwards, checked against the backward links and Count.
std::string Order(cList<cTracked> &L)
{
  std::string fwd, back;
  for (cTracked *t = L.First(); t; t = L.Next(t))
      fwd += t->name;
  for (cTracked *t = L.Last(); t; t = L.Prev(t))
      back.insert(back.begin(), t->name);
  EXPECT_EQ(fwd, back) << "forward and backward links disagree";
  EXPECT_EQ(int(fwd.size()), L.Count());
  return fwd;
}

TEST_F(HostTools, ListAddInsGetAndIndex)
{
  cList<cTracked> l;
  EXPECT_EQ(l.First(), nullptr);
  EXPECT_EQ(l.Get(0), nullptr);
  cTracked *a = new cTracked('a'), *c = new cTracked('c');
  l.Add(a);
  l.Add(c, NULL);
  l.Add(new cTracked('b'), a);   // after a
  l.Add(new cTracked('d'), c);   // after the last: appends
  l.Ins(new cTracked('0'));      // at the front
  l.Ins(new cTracked('B'), c);   // before c
  EXPECT_EQ(Order(l), "0abBcd");

  const struct {
    int index;
    char name;  // 0: null
  } gets[] = {{0, '0'}, {1, 'a'}, {5, 'd'}, {6, 0}, {-1, 0}, {1000, 0}};
  for (const auto &g : gets) {
      cTracked *t = l.Get(g.index);
      if (g.name)
         ASSERT_TRUE(t && t->name == g.name) << "Get(" << g.index << ")";
      else
         EXPECT_EQ(t, nullptr) << "Get(" << g.index << ")";
      }
  EXPECT_EQ(l.Get(4)->Index(), 4);
  EXPECT_TRUE(l.Contains(c));
  cTracked stranger('s');
  EXPECT_FALSE(l.Contains(&stranger));
}

TEST_F(HostTools, ListOwnsItsElements)
{
  std::string destroyed;
  {
    cList<cTracked> l;
    cTracked *kept = nullptr;
    for (char n : std::string("abcde")) {
        l.Add(new cTracked(n, &destroyed));
        if (n == 'c')
           kept = l.Last();
        }
    l.Del(l.First());                // deletes by default
    l.Del(l.Last());
    EXPECT_EQ(destroyed, "ae");
    l.Del(kept, false);              // unlinked, not deleted
    EXPECT_EQ(destroyed, "ae");
    EXPECT_EQ(Order(l), "bd");
    EXPECT_EQ(kept->Next(), nullptr);
    EXPECT_EQ(kept->Prev(), nullptr);
    delete kept;
    destroyed.clear();

    l.Clear();
    EXPECT_EQ(destroyed, "bd");
    EXPECT_EQ(Order(l), "");
    EXPECT_EQ(l.Last(), nullptr);
    l.Add(new cTracked('x', &destroyed));  // usable after Clear
    l.Add(new cTracked('y', &destroyed));
    EXPECT_EQ(Order(l), "xy");
    destroyed.clear();
  }
  EXPECT_EQ(destroyed, "xy") << "the list's destructor destroys what is left";
}

TEST_F(HostTools, ListMovePutsTheElementWhereTheTargetWas)
{
  const struct {
    int from, to;
    const char *order;
  } cases[] = {
    {0, 2, "bcad"}, {3, 1, "adbc"}, {0, 3, "bcda"}, {3, 0, "dabc"}, {1, 2, "acbd"},
    {2, 2, "abcd"}, {0, 9, "abcd"}, {-1, 0, "abcd"},
  };
  for (const auto &c : cases) {
      cList<cTracked> l;
      for (char n : std::string("abcd"))
          l.Add(new cTracked(n));
      l.Move(c.from, c.to);
      EXPECT_EQ(Order(l), c.order) << "Move(" << c.from << ", " << c.to << ")";
      }
}

// --- Log -------------------------------------------------------------------------

TEST_F(HostTools, LogIsGuardedByLevel)
{
  using L = hoststate::LogLine;
  const L err{LOG_ERR, "Deverezu: e 1"}, info{LOG_INFO, "Deverezu: i 2"}, debug{LOG_DEBUG, "Deverezu: d 3"};
  const struct {
    int level;
    std::vector<L> lines;
  } cases[] = {
    {0, {}}, {1, {err}}, {2, {err, info}}, {3, {err, info, debug}}, {-1, {}},
  };
  for (const auto &c : cases) {
      log.clear();
      SysLogLevel = c.level;
      esyslog("Deverezu: %c %d", 'e', 1);
      isyslog("Deverezu: %c %d", 'i', 2);
      dsyslog("Deverezu: %c %d", 'd', 3);
      EXPECT_EQ(log, c.lines) << "level " << c.level;
      }
}

TEST_F(HostTools, LogFormatsLongTextsAndTheErrnoText)
{
  SysLogLevel = 3;
  std::string big(1000, 'y');
  // "%m" stands for the text of errno at the time of the call, so errno is set right before it.
  // Logging must leave it as it was, for the caller may still want to read it.
  errno = ENOENT;
  esyslog("ERROR: %s: %m", "x");
  EXPECT_EQ(errno, ENOENT) << "logging keeps errno";
  dsyslog("<%s>", big.c_str());
  EXPECT_THAT(log, ElementsAre(hoststate::LogLine{LOG_ERR, "ERROR: x: No such file or directory"},
                               hoststate::LogLine{LOG_DEBUG, "<" + big + ">"}));
}

TEST_F(HostTools, WithoutSinkTheLogGoesToStandardErrorWithThreadId)
{
  // Takes off the sink that SetUp installed. The fixture's vector must then stay empty, and the
  // line goes to standard error with a newline added.
  hoststate::SetLogSink(nullptr);
  SysLogLevel = 3;
  testing::internal::CaptureStderr();
  isyslog("hello %d", 7);
  std::string err = testing::internal::GetCapturedStderr();
  // The number in brackets differs from run to run, so just its form is checked.
  EXPECT_THAT(err, ::testing::MatchesRegex("\\[[0-9]+\\] hello 7\n"));
  EXPECT_THAT(log, IsEmpty());
}

// --- cConfig -----------------------------------------------------------------------

int liveEntries = 0;

// Takes any line except one starting with "bad".
class cTestEntry : public cListObject {
public:
  cTestEntry(void) { liveEntries++; }
  ~cTestEntry() override { liveEntries--; }
  bool Parse(const char *S)
  {
    if (strncmp(S, "bad", 3) == 0)
       return false;
    text = S;
    return true;
  }
  std::string text;
  };

class cTestEntries : public cConfig<cTestEntry> {
public:
  std::vector<std::string> Texts(void)
  {
    std::vector<std::string> t;
    for (cTestEntry *e = First(); e; e = Next(e))
        t.push_back(e->text);
    return t;
  }
  };

class HostConfig : public HostTools {
protected:
  void SetUp() override
  {
    HostTools::SetUp();
    SysLogLevel = 3;
    ASSERT_FALSE(dir.Path().empty());
  }
  std::string Write(const char *Name, const std::string &Content)
  {
    std::string path = dir / Name;
    EXPECT_TRUE(testutil::WriteFile(path, Content)) << path;
    return path;
  }
  // Loads with standard error captured into err.
  bool Load(cTestEntries &L, const char *Path, bool Comments, bool MustExist)
  {
    testing::internal::CaptureStderr();
    bool r = L.Load(Path, Comments, MustExist);
    err = testing::internal::GetCapturedStderr();
    return r;
  }
  testutil::TempDir dir{"host_tools_test"};
  std::string err;
  };

TEST_F(HostConfig, LoadCutsCommentsSkipsBlanksAndCountsEveryLine)
{
  std::string path = Write("list.conf",
      "# header\n"
      "\n"
      "alpha  # trailing comment\n"
      "   \t\n"
      "bad line\n"
      "  beta\t\r\n"
      "#bad but commented\n"
      "bad again # here\n"
      "gamma:http://x/#frag\n");
  cTestEntries l;
  // Bad lines make the result false, but the good ones around them are loaded all the same.
  EXPECT_FALSE(Load(l, path.c_str(), true, true));
  // The blanks before a cut comment go too, those at the start of a line stay, and a '#' cuts even
  // in the middle of a word.
  EXPECT_THAT(l.Texts(), ElementsAre("alpha", "  beta", "gamma:http://x/"));
  EXPECT_EQ(liveEntries, 3) << "rejected entries are destroyed";
  // Blank and comment lines are counted, so the numbers match the file: the bad lines are its
  // fifth and eighth. The commented one, the seventh, is never parsed.
  EXPECT_THAT(log, ElementsAre(hoststate::LogLine{LOG_INFO, "loading " + path},
                               hoststate::LogLine{LOG_ERR, "ERROR: error in " + path + ", line 5"},
                               hoststate::LogLine{LOG_ERR, "ERROR: error in " + path + ", line 8"}));
  // Two bad lines, yet one message for the file.
  EXPECT_EQ(err, "vdr: error while reading '" + path + "'\n");
  EXPECT_STREQ(l.FileName(), path.c_str());
}

TEST_F(HostConfig, LoadWithoutCommentsKeepsTheHash)
{
  std::string path = Write("plain.conf", "a#b\n# c\n");
  cTestEntries l;
  // With comments off the '#' is plain text, and a line starting with it becomes an entry like any
  // other.
  EXPECT_TRUE(Load(l, path.c_str(), false, true));
  EXPECT_THAT(l.Texts(), ElementsAre("a#b", "# c"));
  EXPECT_EQ(err, "");
}

TEST_F(HostConfig, CommentsAndBlanksOnlyLoadEmptyAndTrue)
{
  // The third line is blank once its comment is cut, so it is skipped like the empty ones. A file
  // without entries is no error.
  std::string path = Write("empty.conf", "# one\n\n   # two\n\t\n");
  cTestEntries l;
  EXPECT_TRUE(Load(l, path.c_str(), true, true));
  EXPECT_EQ(l.Count(), 0);
  EXPECT_THAT(log, ElementsAre(hoststate::LogLine{LOG_INFO, "loading " + path}));
  EXPECT_EQ(err, "");
}

TEST_F(HostConfig, MissingFileFailsOnlyWhenItMustExist)
{
  std::string path = dir / "missing.conf";
  for (bool mustExist : {true, false}) {
      log.clear();
      cTestEntries l;
      EXPECT_EQ(Load(l, path.c_str(), true, mustExist), !mustExist);
      EXPECT_EQ(err, mustExist ? "vdr: error while reading '" + path + "'\n" : "") << "mustExist " << mustExist;
      EXPECT_THAT(log, IsEmpty());
      EXPECT_EQ(l.Count(), 0);
      }
}

// A socket exists but cannot be opened as a file, even by root.
TEST_F(HostConfig, FileThatCannotBeOpenedLogsTheSystemError)
{
  std::string path = dir / "socket.conf";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path in a socket address has a fixed size, and strcpy does not check it. The length must
  // be smaller, not equal, to leave room for the NUL.
  ASSERT_LT(path.size(), sizeof(addr.sun_path));
  strcpy(addr.sun_path, path.c_str());
  // It is bind that creates the socket's file at this path.
  ASSERT_EQ(bind(fd, (sockaddr *)&addr, sizeof(addr)), 0);

  cTestEntries l;
  // The file need not exist here, and still the load fails: being there but not opening is a
  // different case from being missing.
  EXPECT_FALSE(Load(l, path.c_str(), true, false));
  close(fd);
  ASSERT_EQ(log.size(), 2u);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(log[0], (hoststate::LogLine{LOG_INFO, "loading " + path}));
  EXPECT_EQ(log[1].priority, LOG_ERR);
  // The message names the source line that reported it, which moves whenever that header is
  // edited, so the pattern takes any number.
  EXPECT_THAT(log[1].text, ::testing::MatchesRegex("ERROR \\(.*config\\.h,[0-9]+\\): .*"));
  EXPECT_THAT(log[1].text, ::testing::EndsWith("): " + path + ": " + strerror(ENXIO)));
  EXPECT_EQ(err, "vdr: error while reading '" + path + "'\n");
}

TEST_F(HostConfig, LoadingAgainReplacesTheList)
{
  std::string first = Write("first.conf", "one\ntwo\n"), second = Write("second.conf", "three\n");
  cTestEntries l;
  EXPECT_TRUE(Load(l, first.c_str(), true, true));
  EXPECT_EQ(liveEntries, 2);
  // The second load starts from an empty list instead of adding to it: one entry is alive
  // afterwards, not three, and the file name is the new one.
  EXPECT_TRUE(Load(l, second.c_str(), true, true));
  EXPECT_THAT(l.Texts(), ElementsAre("three"));
  EXPECT_EQ(liveEntries, 1) << "the first entries are destroyed";
  EXPECT_STREQ(l.FileName(), second.c_str());
}

} // namespace
