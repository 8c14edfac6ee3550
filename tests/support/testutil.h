// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Helpers the test files share: scratch directories, whole-file reads and
// writes, child processes with their output, and log capture.
#pragma once

#include <sys/types.h>

#include <ostream>

#include <string>
#include <vector>

#include "host/own/hoststate.h"

namespace testutil {

// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string &Path);
// The whole file into *Data; false when it cannot be read.
bool ReadFile(const std::string &Path, std::string *Data);
// Replaces the file with Text; false when that failed.
bool WriteFile(const std::string &Path, const std::string &Text);
// The names in the directory Dir but "." and "..", in the order read;
// none when it cannot be opened.
std::vector<std::string> ListDir(const std::string &Dir);
// The feed list List as ConfigDir/plugins/deverezu.conf, where VDR and
// termhost read it, the directories made as needed; false when that failed.
bool WriteFeedList(const std::string &ConfigDir, const std::string &List);
// Removes Path and, for a directory, everything in it; true when gone.
bool RemoveTree(const std::string &Path);
// A file:// URL for the absolute Path; bytes outside the unreserved set are
// percent-encoded, so "#", "?" and spaces in names stay part of the path.
std::string FileUrl(const std::string &Path);

// A private directory under TMPDIR (or /tmp), removed with its content when
// the object goes. Path() is "" when it could not be made.
class TempDir {
public:
  explicit TempDir(const std::string &Prefix = "deverezu-test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &Path(void) const { return path; }
  std::string operator/(const std::string &Name) const { return path + "/" + Name; }

private:
  std::string path;
  };

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  };

// A child process: standard input from /dev/null, standard output and error
// into the files OutPath and ErrPath. Argv[0] is the program's path; Env
// entries ("NAME=value") override the environment; a program of this build
// is started through Command(). The child is ours and is ended by its PID
// only.
class Process {
public:
  Process(const std::vector<std::string> &Argv, const std::string &OutPath, const std::string &ErrPath,
          const std::vector<std::string> &Env = {});
  ~Process() { Wait(1); }
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
  // Waits up to TimeoutSeconds (0: as long as it takes), then kills it.
  ProcessResult Wait(int TimeoutSeconds);

private:
  std::string outPath, errPath;
  pid_t pid = 0;
  ProcessResult result;
  };

// Runs a Process to its end; its output files are Scratch/proc.out and .err.
ProcessResult Run(const std::vector<std::string> &Argv, const std::string &Scratch,
                  const std::vector<std::string> &Env = {}, int TimeoutSeconds = 0);

// The terminal host built beside the tests.
std::string TermhostPath(void);

// Rel under the shared corpus of real feeds: DEVEREZU_CORPUS when set,
// else ../shared/corpus beside the source tree. The corpus is read where
// it is, never copied; Rel "" gives the corpus itself.
std::string CorpusPath(const std::string &Rel = "");

// The command line that starts Argv: a program of this build (one under
// BUILD_DIR) behind the emulator's command when this is a cross build
// (TEST_EMULATOR), anything else as it is; this build's termhost with
// "--copy CopyPath()" unless Argv names a copy file. Process starts every
// child this way; a test that execs a program of its own must too.
std::vector<std::string> Command(const std::vector<std::string> &Argv);

// The machine's copy file, /tmp/deverezu.vdr, may be a running VDR's: a
// test program never writes it. From the start of the tests, the plugin in
// this program writes its copy to CopyPath(), a file in a directory of its
// own that goes when the tests end, and the terminal hosts it starts do
// too (Command). DefaultCopyName() is the name the plugin had before.
const std::string &CopyPath(void);
const std::string &DefaultCopyName(void);

// Puts this process in a mount namespace of its own (a user namespace
// too, where that is what lets it) with an empty tmpfs on /tmp; true when
// it is there, false with *Why where the system allows none. For a child
// of a test: the rest of the machine keeps its /tmp.
bool EnterPrivateTmp(std::string *Why);

// While it lives, the parser's copy file is Path; afterwards it is
// CopyPath() again.
class CopyFileAt {
public:
  explicit CopyFileAt(const std::string &Path);
  ~CopyFileAt();
  CopyFileAt(const CopyFileAt &) = delete;
  CopyFileAt &operator=(const CopyFileAt &) = delete;
  };

// Text cut at its paragraph breaks, the two blank lines "\n\n\n" between
// the legal notice's paragraphs; a text without one is one paragraph.
std::vector<std::string> Paragraphs(const std::string &Text);

// The titles of the parser's items (Parser.items), in order.
std::vector<std::string> Titles(void);

// The mark a cut title or description ends with in UTF-8, and whether Text
// ends with it.
extern const std::string CutMark;
bool EndsWithCutMark(const std::string &Text);

// While it lives, the host's log goes into Lines instead of standard error,
// and SysLogLevel is Level.
class LogCapture {
public:
  explicit LogCapture(int Level = 3);
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;
  std::vector<hoststate::LogLine> Lines;
  // The texts logged with Priority, in order.
  std::vector<std::string> Texts(int Priority) const;

private:
  int savedLevel;
  };

} // namespace testutil

namespace hoststate {
inline bool operator==(const Message &A, const Message &B)
{
  return A.type == B.type && A.text == B.text && A.seconds == B.seconds && A.takeDown == B.takeDown;
}
inline void PrintTo(const Message &M, std::ostream *Os)
{
  *Os << "{" << M.type << ", \"" << M.text << "\", " << M.seconds << (M.takeDown ? ", take-down}" : "}");
}
} // namespace hoststate
