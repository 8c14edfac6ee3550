// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The benchmark: our download-and-parse against bare libcurl + Expat on the
// same bytes from the same loopback server, interleaved so machine noise hits
// both alike; peak memory in fresh child processes; the setters; the menu.
//
//   deverezu_bench [--budget SECONDS] [--pause MS] [--only NAME] [--log-level N] [--small]
//                  [--kernel portable|sse2|neon]
//   deverezu_bench --smoke [--small]     each input once, checks only (for CTest)
//   deverezu_bench --profile NAME        ours on one input, for callgrind or perf
//   deverezu_bench --profile-base NAME   the same for the baseline
//   (internal: --mem-child SIDE URL WARM-URL, the memory figure's child run)
//
// --small builds every input at a fraction of its size, for emulated runs.
// --kernel runs the cleaning on the block kernel named: the one this
// program was built with (text/blocks.h's choice), or the portable one,
// for which the program starts its twin deverezu_bench_portable, built
// beside it with DEVEREZU_BLOCKS_PORTABLE.
// Where the program runs under an emulator, BENCH_EMULATOR names it, so the
// memory figure's children are started through it too.
#include <curl/curl.h>
#include <limits.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "baseline.h"
#include "feed/parsebound.h"
#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "inputs.h"
#include "plugin/deverezu.h"
#include "server.h"
#include "support/hostile.h"
#include "text/blocks.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<hoststate::LogLine> HostLog;  // emptied outside the timings

double Seconds(Clock::time_point A, Clock::time_point B)
{
  return std::chrono::duration<double>(B - A).count();
}

double Median(std::vector<double> V)
{
  if (V.empty())
     return 0;
  std::sort(V.begin(), V.end());
  size_t n = V.size();
  return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

uint64_t Fnv1a(const std::string &S)
{
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : S)
      h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Mb(double Bytes)
{
  char b[32];
  snprintf(b, sizeof b, "%.1f MB", Bytes / 1e6);
  return b;
}

struct Options {
  double budget = 10;  // seconds of timing per input, both sides together
  double pause = 0;    // seconds slept before each timed call of an input
  std::string only;    // an input's name, "setters", "menu" or "hostile"; empty: all
  int logLevel = 2;    // errors and info; debug formatting off, as on a box
  bool smoke = false;
  bool small = false;  // every input at SmallLimit
  std::string profile;
  bool profileBase = false;  // profile the baseline instead of ours
  std::string kernel;        // --kernel; empty: this program's own
  // Internal: run in a fresh child to read its peak memory.
  std::string memSide, memUrl, warmUrl;
  };

// --- Peak memory, read in a fresh process -----------------------------------

long StatusKb(const char *Key)
{
  std::ifstream f("/proc/self/status");
  std::string line;
  size_t n = strlen(Key);
  while (std::getline(f, line))
        if (line.compare(0, n, Key) == 0 && line.size() > n && line[n] == ':')
           return atol(line.c_str() + n + 1);
  return -1;
}

size_t HeapInUse(void)
{
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct MemFigure {
  bool ok = false;
  long peak = 0;      // resident bytes above the level before the call, at the peak
  long retained = 0;  // heap bytes still held after the call (ours: the items)
  };

// This program's own file; "" where /proc/self/exe can't be read.
std::string SelfPath(void)
{
  char self[PATH_MAX];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0)
     return "";
  self[len] = 0;
  return self;
}

// The file to start for Program with Args (Args[0] its name): Program, or
// BENCH_EMULATOR where that is set, which then goes in front of Args with
// Program as its first argument.
std::string Started(const std::string &Program, std::vector<std::string> &Args)
{
  const char *emulator = getenv("BENCH_EMULATOR");
  if (!emulator || !*emulator)
     return Program;
  Args.insert(Args.begin(), emulator);
  Args[1] = Program;
  return emulator;
}

// The argument vector execv takes: pointers into Args, then null.
std::vector<char *> ExecArgs(std::vector<std::string> &Args)
{
  std::vector<char *> argv;
  for (std::string &a : Args)
      argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return argv;
}

// Runs this program again with Args (Args[0] its name) in a child process,
// through BENCH_EMULATOR where that is set, and collects its standard output
// in Out; true when the child exited with status 0. Where no child could be
// started, Out says why.
bool RunSelf(std::vector<std::string> Args, std::string &Out)
{
  Out.clear();
  std::string self = SelfPath();
  if (self.empty()) {
     Out = "cannot read /proc/self/exe";
     return false;
     }
  std::string program = Started(self, Args);
  int fd[2];
  if (pipe(fd) != 0) {
     Out = "no pipe";
     return false;
     }
  pid_t pid = fork();
  if (pid == 0) {
     dup2(fd[1], 1);
     close(fd[0]);
     close(fd[1]);
     execv(program.c_str(), ExecArgs(Args).data());
     _exit(127);
     }
  close(fd[1]);
  if (pid < 0) {
     close(fd[0]);
     Out = "no child process";
     return false;
     }
  char buf[256];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0)
        Out.append(buf, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

MemFigure MeasureMemory(const char *Side, const std::string &Url, const std::string &Warm,
                        int LogLevel) {
  MemFigure m;
  std::string out;
  if (RunSelf({"deverezu_bench", "--log-level", std::to_string(LogLevel), "--mem-child", Side, Url, Warm},
              out) &&
      sscanf(out.c_str(), "%ld %ld", &m.peak, &m.retained) == 2)
     m.ok = true;
  return m;
}

// --- Timing ---------------------------------------------------------------------

struct Pair {
  double base = 0, ours = 0;  // median seconds
  int rounds = 0;
  };

// Runs A and B alternately (A first in even rounds, B first in odd ones) until
// the budget is spent, within [MinRounds, MaxRounds]; sleeps Pause seconds
// before each call and runs AfterA after each A, both outside the timing.
Pair Interleave(const std::function<void()> &A, const std::function<void()> &B, double Budget,
                int MinRounds, int MaxRounds, double Pause,
                const std::function<void()> &AfterA = {}) {
  std::vector<double> ta, tb;
  auto t0 = Clock::now();
  for (int r = 0; r < MaxRounds; r++) {
      for (int k = 0; k < 2; k++) {
          bool a = (r + k) % 2 == 0;
          if (Pause > 0)
             std::this_thread::sleep_for(std::chrono::duration<double>(Pause));
          auto s = Clock::now();
          (a ? A : B)();
          (a ? ta : tb).push_back(Seconds(s, Clock::now()));
          if (a && AfterA)
             AfterA();
          HostLog.clear();
          }
      if (r + 1 >= MinRounds && Seconds(t0, Clock::now()) >= Budget)
         break;
      }
  return Pair{Median(ta), Median(tb), static_cast<int>(ta.size())};
}

// Whether the copy file at Path holds Body.
bool CopyHolds(const std::string &Path, const std::string &Body)
{
  std::ifstream f(Path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return content == Body;  // a file that can't be read holds ""
}

// Median time of one call, timed in batches so short calls are measurable.
// A budget of 0 calls F once and times nothing.
double PerCall(const std::function<void()> &F, double Budget)
{
  F();  // warm
  if (Budget <= 0)
     return 0;
  int batch = 1;
  for (;;) {
      auto s = Clock::now();
      for (int i = 0; i < batch; i++)
          F();
      if (Seconds(s, Clock::now()) > 0.002 || batch >= (1 << 20))
         break;
      batch *= 2;
      }
  std::vector<double> t;
  auto t0 = Clock::now();
  while (t.size() < 5 || (Seconds(t0, Clock::now()) < Budget && t.size() < 200)) {
        auto s = Clock::now();
        for (int i = 0; i < batch; i++)
            F();
        t.push_back(Seconds(s, Clock::now()) / batch);
        }
  return Median(t);
}

// --- Checks that make a figure trustworthy ------------------------------------

// The generated document must be what it claims and both sides must read it
// fully: a malformed input would time an early failure, not a parse.
std::string Check(const bench::Input &In, const std::string &Url)
{
  if (In.body.size() > bench::BodyLimit)
     return "body over 1 MiB";
  bench::BaselineResult b = bench::Baseline(Url.c_str());
  if (!b.ok || b.bodyBytes != In.body.size())
     return "baseline transfer or parse failed";
  int rc = Parser.DownloadAndParse(Url.c_str());
  if (rc != 0)
     return "DownloadAndParse returned " + std::to_string(rc);
  if (Parser.items.Count() != In.items)
     return "listed " + std::to_string(Parser.items.Count()) + " items, document has " +
            std::to_string(In.items);
  return "";
}

// --- The workspace: inputs, server and copy file ---------------------------------

// Everything a run needs: the inputs served from loopback, a private
// directory for the copy file and the menu's configuration.
struct Workspace {
  std::vector<bench::Input> inputs;
  std::vector<hostile::Document> hostile;
  bench::Server server;
  std::string dir, copy, warm;
  bool small = false;  // the inputs of an emulated run, where a parse takes many times as long

  // Builds the inputs and starts the server; false (and why, on stderr) if
  // that failed.
  bool Open(bool Small);
  void Close(void);
  std::string Url(const bench::Input &In) const { return server.Url("/" + In.name); }
  std::string Url(const hostile::Document &D) const { return server.Url("/hostile/" + std::string(D.name)); }
  };

bool Workspace::Open(bool Small)
{
  char dirTemplate[] = "/tmp/deverezu-bench.XXXXXX";
  if (!mkdtemp(dirTemplate)) {
     perror("mkdtemp");
     return false;
     }
  dir = dirTemplate;
  small = Small;
  copy = dir + "/copy.vdr";
  SetCopyFileName(copy.c_str());  // never the shared /tmp/deverezu.vdr
  inputs = bench::MakeAll(Small ? bench::SmallLimit : bench::BodyLimit);
  for (const auto &in : inputs)
      server.Add("/" + in.name, in.body);
  hostile = hostile::Documents();
  for (const auto &d : hostile)
      server.Add("/hostile/" + std::string(d.name), d.body);
  server.Add("/warm",
             "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><title>w</title>"
             "<description>&amp;auml; <b>x</b></description></item></channel></rss>");
  if (!server.Start()) {
     perror("loopback server");
     return false;
     }
  warm = server.Url("/warm");
  return true;
}

void Workspace::Close(void)
{
  server.Stop();
  Parser.items.Clear();
  unlink(copy.c_str());
  std::string plugins = dir + "/plugins";
  unlink((plugins + "/deverezu.conf").c_str());
  rmdir(plugins.c_str());
  rmdir(dir.c_str());
}

// --- The inputs' table --------------------------------------------------------------

void PrintTableHead(void)
{
  printf("%-11s %9s %6s %6s %7s %6s %10s %10s %6s %-7s %11s %11s %11s %11s %8s %9s\n", "input",
         "body B", "items", "refs", "depth", "rounds", "base ms", "ours ms", "ratio", "target",
         "peak ours", "limit", "peak base", "kept ours", "copy ms", "copy/base");
}

void PrintTableNotes(const std::vector<bench::Input> &Inputs)
{
  printf("\nbody fingerprints (FNV-1a, the same on every run):");
  for (const auto &in : Inputs)
      printf(" %s=%016llx", in.name.c_str(), static_cast<unsigned long long>(Fnv1a(in.body)));
  printf("\npeak = resident bytes above the level before the call (fresh child, VmHWM reset); "
         "limit = 4 x body + 8 MB; kept = heap still held afterwards;\n"
         "copy ms = the copy file write alone (DownloadAndParse's own step, over its earlier "
         "copy), copy/base = that time over the baseline's, the part of the ratio it "
         "makes\n\n");
}

// One row: checks In, then (Timed) times both sides, reads both peaks in
// fresh children and times the copy file write. False if a check failed.
bool InputRow(const bench::Input &In, const Workspace &W, const Options &O, bool Timed)
{
  const std::string url = W.Url(In);
  std::string bad = Check(In, url);
  if (!bad.empty()) {
     printf("%-11s CHECK FAILED: %s\n", In.name.c_str(), bad.c_str());
     return false;
     }
  Pair t;  // no rounds untimed
  if (Timed)
     t = Interleave([&] { bench::Baseline(url.c_str()); },
                    [&] { Parser.DownloadAndParse(url.c_str()); }, O.budget, 5, 401, O.pause);
  MemFigure mo = MeasureMemory("ours", url, W.warm, O.logLevel);
  MemFigure mb = MeasureMemory("base", url, W.warm, O.logLevel);
  const double limit = 4.0 * static_cast<double>(In.body.size()) + 8e6;
  // The copy file write alone, DownloadAndParse's own step, on the same body
  // and file.
  double copyTime = PerCall([&] { WriteCopyFile(In.body.data(), static_cast<unsigned>(In.body.size())); },
                            Timed ? 1 : 0);
  const bool copyOk = CopyHolds(W.copy, In.body);
  char ratio[16] = "-", base[16] = "-", ours[16] = "-", copyMs[16] = "-", share[16] = "-";
  if (Timed) {
     snprintf(ratio, sizeof ratio, "%.2f", t.ours / t.base);
     snprintf(base, sizeof base, "%.3f", t.base * 1e3);
     snprintf(ours, sizeof ours, "%.3f", t.ours * 1e3);
     if (copyOk) {
        snprintf(share, sizeof share, "%.2f", copyTime / t.base);
        snprintf(copyMs, sizeof copyMs, "%.3f", copyTime * 1e3);
        }
     }
  if (!copyOk)
     snprintf(copyMs, sizeof copyMs, "failed");
  printf("%-11s %9zu %6d %6d %7d %6d %10s %10s %6s <=%-5.2f %11s %11s %11s %11s %8s %9s\n",
         In.name.c_str(), In.body.size(), In.items, In.references, In.maxDepth, t.rounds, base, ours,
         ratio, In.target, mo.ok ? Mb(mo.peak).c_str() : "failed", Mb(limit).c_str(),
         mb.ok ? Mb(mb.peak).c_str() : "failed", mo.ok ? Mb(mo.retained).c_str() : "failed", copyMs,
         share);
  return mo.ok && mb.ok && copyOk;
}

// --- The setters ---------------------------------------------------------------------

// SetTitle on a typical title and SetDescription on a description dense
// with references, through cItem's public setters; timed or called once.
// False if a setter stored nothing, or kept a reference of the title.
bool Setters(bool Timed)
{
  const std::string title = bench::TypicalTitle();
  const std::string desc = bench::EntityDenseDescription(16383);
  cItem item;
  const double budget = Timed ? 2 : 0;
  double tt = PerCall([&] { item.SetTitle(title.c_str()); }, budget);
  double td = PerCall([&] { item.SetDescription(desc.c_str()); }, budget);
  const size_t titleLength = strlen(item.GetTitle()), descLength = strlen(item.GetDescription());
  if (titleLength == 0 || strchr(item.GetTitle(), '&') || descLength == 0 ||
      descLength >= cItem::DescriptionRoom) {
     printf("setters: CHECK FAILED: stored a title of %zu bytes \"%s\", a description of %zu bytes\n",
            titleLength, item.GetTitle(), descLength);
     return false;
     }
  if (Timed) {
     printf("setter                          raw bytes   per call\n");
     printf("SetTitle, typical title         %9zu %9.2f us\n", title.size(), tt * 1e6);
     printf("SetDescription, entity-dense    %9zu %9.2f us\n\n", desc.size(), td * 1e6);
     }
  else
     printf("setters: a title of %zu bytes and a description of %zu bytes stored\n", titleLength, descLength);
  return true;
}

// --- The menu-open figure ---------------------------------------------------------

// MainMenuAction until our host shows the first page of rows (checked
// against the titles), against DownloadAndParse alone, on In. A budget of
// 0 checks only. False if the menu showed other rows.
bool MenuOpen(const bench::Input &In, const Workspace &W, double Budget)
{
  const std::string url = W.Url(In);
  std::string plugins = W.dir + "/plugins";
  if (mkdir(plugins.c_str(), 0700) != 0 && errno != EEXIST) {
     printf("menu open on %s: CHECK FAILED: cannot create %s\n", In.name.c_str(), plugins.c_str());
     return false;
     }
  {
    std::ofstream conf(plugins + "/deverezu.conf");
    conf << In.name << ": " << url << "\n";
  }
  cPlugin::SetConfigDirectory(W.dir.c_str());
  cPluginDeverezuReader plugin;
  plugin.Start();
  hoststate::Reset();
  {
    // The host shows one page: the first titles of the feed, in order.
    hoststate::MenuLoop loop;
    loop.Open(plugin.MainMenuAction());
    const hoststate::Screen &s = hoststate::CurrentScreen();
    const int page = std::min(In.items, hoststate::ScreenLines());
    std::string bad;
    if (static_cast<int>(s.rows.size()) != page)
       bad = "menu showed " + std::to_string(s.rows.size()) + " rows, expected " + std::to_string(page);
    cItem *it = Parser.items.First();
    for (int i = 0; bad.empty() && i < page; i++, it = Parser.items.Next(it))
        if (!it || s.rows[static_cast<size_t>(i)] != it->GetTitle())
           bad = "row " + std::to_string(i) + " is not the item's title";
    loop.Close();
    hoststate::Reset();
    if (!bad.empty()) {
       printf("menu open on %s: CHECK FAILED: %s\n", In.name.c_str(), bad.c_str());
       return false;
       }
  }
  if (Budget <= 0) {
     printf("menu open on %s: the first page shows the first titles\n", In.name.c_str());
     return true;
     }
  // The menu's close is outside its timing: it is not part of opening.
  hoststate::MenuLoop loop;
  const Pair t = Interleave([&] { loop.Open(plugin.MainMenuAction()); },
                            [&] { Parser.DownloadAndParse(url.c_str()); }, Budget, 5, 201, 0,
                            [&] { loop.Close(); hoststate::Reset(); });
  const double menu = t.base, alone = t.ours;  // A's median, B's
  printf("menu open on %s (MainMenuAction to the first page of rows, our host): %.3f ms; "
         "DownloadAndParse alone: %.3f ms; ratio %.2f (target <= 1.2), %d rounds\n",
         In.name.c_str(), menu * 1e3, alone * 1e3, menu / alone, t.rounds);
  return true;
}

// --- The hostile documents ------------------------------------------------------------

// Median seconds of F, called until the budget is spent, within [MinRounds,
// MaxRounds].
double Alone(const std::function<void()> &F, double Budget, int MinRounds, int MaxRounds)
{
  std::vector<double> t;
  auto t0 = Clock::now();
  for (int r = 0; r < MaxRounds && (r < MinRounds || Seconds(t0, Clock::now()) < Budget); r++) {
      auto s = Clock::now();
      F();
      t.push_back(Seconds(s, Clock::now()));
      HostLog.clear();
      }
  return Median(t);
}

// Each hostile document's DownloadAndParse (timed or called once), checked
// for its result; prints the slowest against typical as a ratio. Each is
// timed on its own, so a call never pays for the items of another
// document. False if a result differed.
bool Hostile(const Workspace &W, double Budget)
{
  const std::string typicalUrl = W.Url(*bench::Find(W.inputs, "typical"));
  double worst = 0;
  std::string worstName;
  bool ok = true;
  for (const hostile::Document &d : W.hostile) {
      const std::string url = W.Url(d);
      cCharSetConv::SetSystemCharacterTable(d.charset);
      // A document that must list does so under an emulator too, where the clock would stop it.
      SetParseTimeBound(W.small && d.rc == 0 ? 60000 : 0);
      int rc = Parser.DownloadAndParse(url.c_str());
      SetParseTimeBound(0);
      HostLog.clear();
      if (rc != d.rc) {
         printf("hostile %s: CHECK FAILED: DownloadAndParse returned %d, not %d\n", d.name, rc, d.rc);
         ok = false;
         }
      else if (Budget > 0) {
         double t = Alone([&] { Parser.DownloadAndParse(url.c_str()); }, Budget, 3, 41);
         printf("hostile %-34s %9zu B %10.3f ms\n", d.name, d.body.size(), t * 1e3);
         if (d.charset) {  // against the same document on a UTF-8 box
            cCharSetConv::SetSystemCharacterTable(nullptr);
            double utf8 = Alone([&] { Parser.DownloadAndParse(url.c_str()); }, Budget, 3, 41);
            printf("hostile %-34s in %s against UTF-8 %.3f ms: ratio %.2f (target <= 2)\n", d.name, d.charset,
                   utf8 * 1e3, t / utf8);
            }
         if (t > worst) {
            worst = t;
            worstName = d.name;
            }
         }
      cCharSetConv::SetSystemCharacterTable(nullptr);
      }
  if (Budget <= 0)
     printf("hostile: %zu documents, each with its result\n", W.hostile.size());
  else if (ok) {
     Parser.DownloadAndParse(typicalUrl.c_str());  // the hostile items go outside the timing
     double typical = Alone([&] { Parser.DownloadAndParse(typicalUrl.c_str()); }, Budget, 5, 401);
     printf("hostile, the slowest: %s %.3f ms against typical %.3f ms: ratio %.1f\n\n", worstName.c_str(), worst * 1e3,
            typical * 1e3, worst / typical);
     }
  Parser.items.Clear();
  return ok;
}

// --- The modes ------------------------------------------------------------------------

// The menu is timed on the largest ordinary feed.
const char MenuInput[] = "max";

// The memory figure's child: one warm-up call on a tiny feed, so one-time
// library set-up is not counted, then the measured call, with a copy file
// of its own. Prints "peak-growth retained" in bytes.
int MemChildRun(const Options &O)
{
  char dirTemplate[] = "/tmp/deverezu-bench.XXXXXX";
  if (!mkdtemp(dirTemplate))
     return 6;
  const std::string copy = std::string(dirTemplate) + "/copy.vdr";
  SetCopyFileName(copy.c_str());
  const bool ours = O.memSide == "ours";
  auto call = [&](const std::string &url) {
    if (ours)
       return Parser.DownloadAndParse(url.c_str()) == 0;
    return bench::Baseline(url.c_str()).ok;
    };
  int rc = 0;
  if (!call(O.warmUrl))
     rc = 3;
  malloc_trim(0);
  if (!rc) {
     std::ofstream c("/proc/self/clear_refs");
     c << "5";  // resets VmHWM to the current resident size
     if (!c)
        rc = 4;
     }
  long rss0 = StatusKb("VmRSS"), hwm0 = StatusKb("VmHWM");
  if (!rc && (rss0 < 0 || hwm0 < 0 || hwm0 > rss0 + 64))
     rc = 4;  // the reset did not take: the peak would be the process's old one
  if (!rc) {
     size_t heap0 = HeapInUse();
     bool ok = call(O.memUrl);
     long hwm1 = StatusKb("VmHWM");
     size_t heap1 = HeapInUse();
     if (ok)
        printf("%ld %ld\n", (hwm1 - rss0) * 1024, static_cast<long>(heap1) - static_cast<long>(heap0));
     else
        rc = 5;
     }
  unlink(copy.c_str());
  rmdir(dirTemplate);
  return rc;
}

// Three calls of ours (or of the baseline) on one input, for a profiler.
int ProfileRun(const Options &O, const Workspace &W)
{
  const bench::Input *in = bench::Find(W.inputs, O.profile);
  if (!in) {
     fprintf(stderr, "no input named %s\n", O.profile.c_str());
     return 2;
     }
  const std::string url = W.Url(*in);
  // Under callgrind a parse takes some fifty times as long: the time bound
  // would stop the larger inputs.
  SetParseTimeBound(3600 * 1000);
  int failures = 0;
  for (int i = 0; i < 3; i++)
      if (O.profileBase ? !bench::Baseline(url.c_str()).ok : Parser.DownloadAndParse(url.c_str()) != 0)
         failures++;
  return failures ? 1 : 0;
}

// Every check once, no timing: each input, the setters, the menu.
int SmokeRun(const Options &O, const Workspace &W)
{
  int failures = 0;
  PrintTableHead();
  for (const auto &in : W.inputs)
      failures += !InputRow(in, W, O, false);
  PrintTableNotes(W.inputs);
  failures += !Setters(false);
  failures += !MenuOpen(*bench::Find(W.inputs, MenuInput), W, 0);
  failures += !Hostile(W, 0);
  return failures ? 1 : 0;
}

// The figures: every input's row, the setters, the menu; or one of them
// (--only).
int FullRun(const Options &O, const Workspace &W)
{
  const bool all = O.only.empty();
  if (!all && O.only != "setters" && O.only != "menu" && O.only != "hostile" && !bench::Find(W.inputs, O.only)) {
     fprintf(stderr, "no input named %s\n", O.only.c_str());
     return 2;
     }
  printf("Deverezu benchmark: ours = Parser.DownloadAndParse, base = libcurl easy transfer "
         "+ one Expat parse collecting character data per element.\n"
         "Same loopback server and bytes, interleaved rounds, medians. Log level %d, system "
         "character set %s%s, block kernel %s.\n\n",
         O.logLevel, cCharSetConv::SystemCharacterTable() ? cCharSetConv::SystemCharacterTable() : "UTF-8",
         O.small ? ", small inputs" : "", blocks::Name);
  int failures = 0;
  if (all || bench::Find(W.inputs, O.only)) {
     PrintTableHead();
     for (const auto &in : W.inputs)
         if (all || O.only == in.name)
            failures += !InputRow(in, W, O, true);
     PrintTableNotes(W.inputs);
     }
  if (all || O.only == "setters")
     failures += !Setters(true);
  if (all || O.only == "menu")
     failures += !MenuOpen(*bench::Find(W.inputs, MenuInput), W, O.budget);
  if (all || O.only == "hostile")
     failures += !Hostile(W, O.budget / 4);
  return failures ? 1 : 0;
}

bool ParseArgs(int Argc, char **Argv, Options &O)
{
  for (int i = 1; i < Argc; i++) {
      std::string a = Argv[i];
      auto need = [&](int n) { return i + n < Argc; };
      if (a == "--budget" && need(1))
         O.budget = atof(Argv[++i]);
      else if (a == "--pause" && need(1))
         O.pause = atof(Argv[++i]) / 1e3;
      else if (a == "--only" && need(1))
         O.only = Argv[++i];
      else if (a == "--log-level" && need(1))
         O.logLevel = atoi(Argv[++i]);
      else if (a == "--smoke")
         O.smoke = true;
      else if (a == "--small")
         O.small = true;
      else if (a == "--profile" && need(1))
         O.profile = Argv[++i];
      else if (a == "--profile-base" && need(1)) {
         O.profile = Argv[++i];
         O.profileBase = true;
         }
      else if (a == "--kernel" && need(1))
         O.kernel = Argv[++i];
      else if (a == "--mem-child" && need(3)) {
         O.memSide = Argv[++i];
         O.memUrl = Argv[++i];
         O.warmUrl = Argv[++i];
         }
      else {
         fprintf(stderr,
                 "usage: %s [--budget SECONDS] [--pause MS] [--only NAME] [--log-level N] [--small] [--smoke] "
                 "[--profile NAME] [--profile-base NAME] [--kernel portable|sse2|neon]\n",
                 Argv[0]);
         return false;
         }
      }
  return true;
}

// For --kernel naming another kernel than this program's: for the
// portable one, this program's twin in its place, with the same arguments
// (through BENCH_EMULATOR where that is set). Returns only where the
// kernel can't be had, after saying why.
void UseKernel(const std::string &Kernel, char **Argv)
{
  if (Kernel != portableblocks::Name) {
     fprintf(stderr, "--kernel %s: not in this build, which has %s and %s (sse2 needs x86-64, neon AArch64)\n",
             Kernel.c_str(), blocks::Name, portableblocks::Name);
     return;
     }
  std::string self = SelfPath();
  if (self.empty()) {
     fprintf(stderr, "--kernel %s: cannot read /proc/self/exe\n", Kernel.c_str());
     return;
     }
  std::string twin = self.substr(0, self.rfind('/') + 1) + "deverezu_bench_portable";
  std::vector<std::string> args = { twin };  // this program's arguments, for the twin
  for (char **a = Argv + 1; *a; a++)
      args.push_back(*a);
  std::string program = Started(twin, args);
  execv(program.c_str(), ExecArgs(args).data());
  fprintf(stderr, "--kernel %s: cannot start %s: %s (built with the target deverezu_bench)\n", Kernel.c_str(),
          twin.c_str(), strerror(errno));
}

} // namespace

int main(int argc, char **argv)
{
  Options opt;
  if (!ParseArgs(argc, argv, opt))
     return 2;
  if (!opt.kernel.empty() && opt.kernel != blocks::Name) {
     UseKernel(opt.kernel, argv);
     return 2;
     }
  SysLogLevel = opt.logLevel;
  // Host log lines (the menu's "Loading ..." message) go to a list that is
  // dropped, not between the figures.
  hoststate::SetLogSink(&HostLog);
  // Fixed trim and mmap thresholds: glibc otherwise moves them with what was
  // freed before, and whether a call finds its pages still mapped would
  // depend on the inputs that ran earlier. Both sides get the same
  // allocator on every run; neither gives memory back or maps it anew per
  // call.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  curl_global_init(CURL_GLOBAL_ALL);
  int rc;
  if (!opt.memSide.empty())
     rc = MemChildRun(opt);
  else {
     Workspace w;
     if (!w.Open(opt.small))
        rc = 1;
     else if (!opt.profile.empty())
        rc = ProfileRun(opt, w);
     else if (opt.smoke)
        rc = SmokeRun(opt, w);
     else
        rc = FullRun(opt, w);
     w.Close();
     }
  curl_global_cleanup();
  // Only a failed check fails the run, never a time figure.
  return rc;
}
