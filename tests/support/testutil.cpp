// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "support/testutil.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>

#include "feed/copyfile.h"
#include "feed/parser.h"
#include <vdr/tools.h>

// Gives tests scratch directories, whole-file reads and writes, child processes and scoped changes
// to global settings. Run builds a Process, whose constructor forks the child with its output
// going to two files; Wait reaps the child and reads these files into the result. TempDir,
// CopyFileAt and LogCapture act in the constructor and clean up in the destructor, so their effect
// lasts as long as the object. CopyFileAt and LogCapture change state the whole test process
// shares.
extern char **environ;

namespace testutil {

bool ReadFile(const std::string &Path, std::string *Data)
{
  FILE *f = fopen(Path.c_str(), "rb");
  if (!f)
     return false;
  // Cleared only once the file is open, so a failed open leaves *Data as it was.
  Data->clear();
  char buf[65536];
  // Both the end of the file and a read error make fread return 0; ferror tells them apart
  // afterwards.
  for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0; )
      Data->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

std::string ReadFile(const std::string &Path)
{
  std::string data;
  return ReadFile(Path, &data) ? data : std::string();
}

bool WriteFile(const std::string &Path, const std::string &Text)
{
  FILE *f = fopen(Path.c_str(), "wb");
  if (!f)
     return false;
  bool ok = fwrite(Text.data(), 1, Text.size(), f) == Text.size();
  // fclose writes out what is still buffered, so an error may show only here. It comes before ok
  // in the condition so that the file is closed after a short write too.
  return fclose(f) == 0 && ok;
}

bool WriteFeedList(const std::string &ConfigDir, const std::string &List)
{
  mkdir(ConfigDir.c_str(), 0700);
  mkdir((ConfigDir + "/plugins").c_str(), 0700);
  return WriteFile(ConfigDir + "/plugins/deverezu.conf", List);
}

std::vector<std::string> ListDir(const std::string &Dir)
{
  std::vector<std::string> names;
  if (DIR *d = opendir(Dir.c_str())) {
     while (dirent *e = readdir(d)) {
           if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
              names.push_back(e->d_name);
           }
     closedir(d);
     }
  return names;
}

bool RemoveTree(const std::string &Path)
{
  // Depth first, without following symbolic links: a planted link is
  // removed, never what it points to.
  auto rm = [](const char *p, const struct stat *, int, struct FTW *) { return ::remove(p) == 0 ? 0 : -1; };
  nftw(Path.c_str(), rm, 16, FTW_DEPTH | FTW_PHYS);
  struct stat st;
  // The file system decides, not nftw's result: a Path that never existed counts as gone. lstat
  // also sees a link whose target is missing.
  return lstat(Path.c_str(), &st) != 0;
}

std::string FileUrl(const std::string &Path)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : Path) {
      if (isalnum(c) || strchr("/-._~", c))
         url += char(c);
      else {
         url += '%';
         url += hex[c >> 4];
         url += hex[c & 15];
         }
      }
  return url;
}

TempDir::TempDir(const std::string &Prefix)
{
  const char *base = getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + Prefix + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (mkdtemp(buf.data()))
     path = buf.data();
}

TempDir::~TempDir()
{
  if (!path.empty())
     RemoveTree(path);
}

Process::Process(const std::vector<std::string> &Argv, const std::string &OutPath, const std::string &ErrPath,
                 const std::vector<std::string> &Env)
: outPath(OutPath), errPath(ErrPath)
{
  // Everything the child needs is built before the fork.
  std::vector<std::string> args = Command(Argv);
  std::vector<char *> argv;
  for (std::string &a : args)
      argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env(Env);
  for (char **e = environ; *e; e++) {
      std::string v = *e;
      bool overridden = false;
      for (const std::string &o : Env)
          overridden |= v.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
      if (!overridden)
         env.push_back(v);
      }
  std::vector<char *> envp;
  for (std::string &e : env)
      envp.push_back(&e[0]);
  envp.push_back(nullptr);
  pid = fork();
  if (pid == 0) {
     int in = open("/dev/null", O_RDONLY);
     int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
     int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
     if (in < 0 || out < 0 || err < 0)
        _exit(126);
     dup2(in, 0);
     dup2(out, 1);
     dup2(err, 2);
     execve(argv[0], argv.data(), envp.data());
     _exit(127);
     }
}

ProcessResult Process::Wait(int TimeoutSeconds)
{
  if (pid <= 0)
     return result;
  int status = 0;
  if (TimeoutSeconds <= 0) {
     if (waitpid(pid, &status, 0) != pid) {
        pid = 0;
        return result;
        }
     }
  else {
     for (int waited = 0;; waited++) {
         if (waitpid(pid, &status, WNOHANG) == pid)
            break;
         if (waited >= TimeoutSeconds * 20) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
            }
         usleep(50000);
         }
     }
  pid = 0;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ReadFile(outPath, &result.out);
  ReadFile(errPath, &result.err);
  return result;
}

ProcessResult Run(const std::vector<std::string> &Argv, const std::string &Scratch,
                  const std::vector<std::string> &Env, int TimeoutSeconds)
{
  Process p(Argv, Scratch + "/proc.out", Scratch + "/proc.err", Env);
  return p.Wait(TimeoutSeconds);
}

std::string TermhostPath(void)
{
  return std::string(BUILD_DIR) + "/termhost";
}

std::string CorpusPath(const std::string &Rel)
{
  const char *env = getenv("DEVEREZU_CORPUS");
  std::string corpus = env && *env ? env : std::string(SOURCE_DIR) + "/../shared/corpus";
  return Rel.empty() ? corpus : corpus + "/" + Rel;
}

std::vector<std::string> Command(const std::vector<std::string> &Argv)
{
  if (!Argv.empty() && Argv[0] == TermhostPath() &&
      std::find(Argv.begin(), Argv.end(), "--copy") == Argv.end()) {
     std::vector<std::string> argv = Argv;
     argv.insert(argv.begin() + 1, {"--copy", CopyPath()});
     return Command(argv);
     }
#ifdef TEST_EMULATOR
  // The emulator's program and options, as CMAKE_CROSSCOMPILING_EMULATOR.
  static const char *const emulator[] = { TEST_EMULATOR };
  const std::string buildDir = std::string(BUILD_DIR) + "/";
  if (!Argv.empty() && Argv[0].compare(0, buildDir.size(), buildDir) == 0) {
     std::vector<std::string> command(std::begin(emulator), std::end(emulator));
     command.insert(command.end(), Argv.begin(), Argv.end());
     return command;
     }
#endif
  return Argv;
}

namespace {

// The copy file of this test program, set up before its first test.
class CopyEnvironment : public ::testing::Environment {
public:
  void SetUp() override
  {
    defaultName = CopyFileName();
    dir = std::make_unique<TempDir>("deverezu-copy");
    path = dir->Path().empty() ? std::string() : *dir / "deverezu.vdr";
    if (path.empty())
       ADD_FAILURE() << "no private directory for the copy file under TMPDIR or /tmp";
    SetCopyFileName(path.c_str());
  }
  void TearDown() override
  {
    SetCopyFileName(defaultName.c_str());
    dir.reset();
  }
  std::unique_ptr<TempDir> dir;
  std::string path, defaultName;
  };

CopyEnvironment *const copyEnvironment =
  static_cast<CopyEnvironment *>(::testing::AddGlobalTestEnvironment(new CopyEnvironment));

bool WriteProcFile(const char *Path, const std::string &Text)
{
  int fd = open(Path, O_WRONLY | O_CLOEXEC);
  if (fd < 0)
     return false;
  bool ok = write(fd, Text.data(), Text.size()) == ssize_t(Text.size());
  close(fd);
  return ok;
}

} // namespace

const std::string &CopyPath(void)
{
  return copyEnvironment->path;
}

const std::string &DefaultCopyName(void)
{
  return copyEnvironment->defaultName;
}

bool EnterPrivateTmp(std::string *Why)
{
  if (unshare(CLONE_NEWNS) != 0) {
     // Without the right to make one, a user namespace of its own (this
     // user as its root) gives it where the system lets users have them.
     uid_t uid = geteuid();
     gid_t gid = getegid();
     if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        *Why = std::string("no mount namespace: unshare: ") + strerror(errno) +
               ", and no user namespace to make one in";
        return false;
        }
     if (!WriteProcFile("/proc/self/setgroups", "deny") ||
         !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
         !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
        *Why = std::string("a user namespace whose ids can't be mapped: ") + strerror(errno);
        return false;
        }
     }
  // Nothing mounted here reaches the machine's own namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
     *Why = std::string("mount --make-rprivate /: ") + strerror(errno);
     return false;
     }
  if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
     *Why = std::string("mount -t tmpfs tmpfs /tmp: ") + strerror(errno);
     return false;
     }
  return true;
}

CopyFileAt::CopyFileAt(const std::string &Path)
{
  SetCopyFileName(Path.c_str());
}

CopyFileAt::~CopyFileAt()
{
  SetCopyFileName(CopyPath().c_str());
}

std::vector<std::string> Paragraphs(const std::string &Text)
{
  std::vector<std::string> paragraphs;
  for (size_t from = 0;;) {
      size_t to = Text.find("\n\n\n", from);
      // "a\n\n\nb" gives "a" and "b"; a break at the very end gives an empty last paragraph.
      paragraphs.push_back(Text.substr(from, to == std::string::npos ? std::string::npos : to - from));
      if (to == std::string::npos)
         return paragraphs;
      from = to + 3;
      }
}

std::vector<std::string> Titles(void)
{
  std::vector<std::string> titles;
  for (const cItem *i = Parser.items.First(); i; i = Parser.items.Next(i))
      titles.push_back(i->GetTitle());
  return titles;
}

const std::string CutMark = "\xE2\x80\xA6";

bool EndsWithCutMark(const std::string &Text)
{
  // The size is tested first because the subtraction would wrap around for a shorter text.
  return Text.size() >= CutMark.size() && Text.compare(Text.size() - CutMark.size(), CutMark.size(), CutMark) == 0;
}

LogCapture::LogCapture(int Level)
: savedLevel(SysLogLevel)
{
  SysLogLevel = Level;
  hoststate::SetLogSink(&Lines);
}

LogCapture::~LogCapture()
{
  hoststate::SetLogSink(nullptr);
  SysLogLevel = savedLevel;
}

std::vector<std::string> LogCapture::Texts(int Priority) const
{
  std::vector<std::string> texts;
  for (const auto &l : Lines)
      if (l.priority == Priority)
         texts.push_back(l.text);
  return texts;
}

} // namespace testutil
