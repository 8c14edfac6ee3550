// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost: sets up the process, loads the plugins and runs them on the
// terminal or from a script.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>
#include <string>

#include "frame.h"
#include "host.h"
#include "options.h"
#include "screen.h"
#include "script.h"
#include "setupconf.h"
#include "vdr/i18n.h"
#include "vdr/tools.h"

namespace {

// The host's own errors go here, whatever becomes of standard error.
int errFd = 2;

void Error(const std::string &Text)
{
  std::string line = "termhost: " + Text + "\n";
  if (write(errFd, line.data(), line.size()) < 0) {
     // nowhere left to report it
     }
}

// Exits with status 2 after the error, as for any bad command line.
const int badUse = 2;

// The character set asked for with --charset, if any, is one iconv can
// convert UTF-8 to.
bool CharsetUsable(const termhost::Options &O)
{
  if (O.charset.empty() || termhost::CharsetKnown(O.charset))
     return true;
  Error("unknown character set '" + O.charset + "' (iconv cannot convert UTF-8 to it)");
  return false;
}

// Where output goes. Standard output holds the blocks only (blockFd, a copy
// of it in script mode); what the plugins write there goes to standard
// error, and standard error to the log file when one is given. The screen
// writes the log to logFd (the log file, or /dev/null on the terminal).
struct Streams {
  int logFd = -1;
  int blockFd = -1;
  };

bool SetUpStreams(const termhost::Options &O, bool Interactive, Streams *S)
{
  if (!O.logFile.empty()) {
     S->logFd = open(O.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
     if (S->logFd < 0) {
        Error("cannot open log file '" + O.logFile + "': " + strerror(errno));
        return false;
        }
     }
  else if (Interactive)
     S->logFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  errFd = dup(2);
  if (!Interactive) {
     S->blockFd = dup(1);
     if (S->logFd >= 0)
        dup2(S->logFd, 2);
     dup2(2, 1);
     }
  return true;
}

// The host services as the options set them, before any plugin loads.
void SetUpHost(const termhost::Options &O)
{
  SysLogLevel = O.level;
  cPlugin::SetConfigDirectory(O.configDir.c_str());
  cCharSetConv::SetSystemCharacterTable(!O.charset.empty() ? O.charset.c_str() : nl_langinfo(CODESET));
  I18nInitialize(O.localeDir.empty() ? NULL : O.localeDir.c_str());
  I18nSetLocale(hoststate::SetupValue(O.configDir, "OSDLanguage").c_str());
  if (O.screenColumns > 0)
     termhost::SetModelSize(O.screenColumns, O.screenLines);
}

bool LoadPlugins(const termhost::Options &O, termhost::Host *Host)
{
  for (const std::string &option : O.plugins) {
      if (!Host->plugins.Add(option)) {
         Error("-P needs a plugin name");
         return false;
         }
      }
  std::string error;
  if (!Host->plugins.Load(O.libDir, &error)) {
     Error(error);
     return false;
     }
  if (!O.copyFile.empty() && !Host->plugins.SetCopyFile(O.copyFile)) {
     Error("--copy: no plugin loaded keeps a copy of what it read");
     return false;
     }
  return true;
}

// On a failure the terminal screen, if it is up, goes before the error is
// written, so the error stays on the terminal.
bool StartPlugins(termhost::Host *Host, bool ScreenUp)
{
  std::string error;
  if (Host->plugins.Start(&error))
     return true;
  if (ScreenUp)
     termhost::CloseScreen();
  Host->Unload(true);
  Error(error);
  return false;
}

void NoEntryToOpen(const termhost::Options &O)
{
  Error("plugin '" + O.open + "' has no main-menu entry to open");
}

int RunOnTerminal(const termhost::Options &O, termhost::Host *Host, int LogFd)
{
  // The screen is up before the plugins start, so their messages show.
  if (!termhost::OpenScreen(LogFd)) {
     Error("cannot open the terminal screen");
     return badUse;
     }
  if (!StartPlugins(Host, true))
     return badUse;
  Host->OpenMainMenu();
  bool opened = termhost::RunScreen(*Host, O.open);
  Host->Unload(true);  // menus first: they draw on the screen
  termhost::CloseScreen();
  if (!opened) {
     NoEntryToOpen(O);
     return badUse;
     }
  return 0;
}

int RunFromScript(const termhost::Options &O, termhost::Host *Host, int BlockFd)
{
  if (!StartPlugins(Host, false))
     return badUse;
  // Script mode starts with the main menu open, as if Menu had been pressed
  // (and the entry picked with --open).
  if (O.open.empty())
     Host->OpenMainMenu();
  else if (!Host->Open(O.open)) {
     Host->Unload(true);
     NoEntryToOpen(O);
     return badUse;
     }
  bool ok = termhost::RunScript(*Host, O.keys, O.screenColumns, O.screenLines, BlockFd);
  Host->Unload(true);
  close(BlockFd);
  if (!ok) {
     Error(std::string("cannot write to standard output: ") + strerror(errno));
     return 1;
     }
  return 0;
}

} // namespace

int main(int argc, char *argv[])
{
  setlocale(LC_ALL, "");
  static termhost::Options o;  // lives as long as the program: I18nInitialize keeps its locale directory
  std::string error;
  switch (termhost::ParseOptions(argc, argv, &o, &error)) {
    case termhost::Parsed::done: return 0;
    case termhost::Parsed::failed: Error(error); return badUse;
    case termhost::Parsed::run: break;
    }
  if (!CharsetUsable(o))
     return badUse;
  const bool interactive = !o.Script();
  Streams streams;
  if (!SetUpStreams(o, interactive, &streams))
     return badUse;
  SetUpHost(o);
  termhost::Host host;
  if (!LoadPlugins(o, &host))
     return badUse;
  return interactive ? RunOnTerminal(o, &host, streams.logFd) : RunFromScript(o, &host, streams.blockFd);
}
