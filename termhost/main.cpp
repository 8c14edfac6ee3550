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

}  // namespace

int main(int argc, char *argv[])
{
  setlocale(LC_ALL, "");
  static termhost::Options o;  // lives as long as the program: I18nInitialize keeps its locale directory
  std::string error;
  switch (termhost::ParseOptions(argc, argv, &o, &error)) {
    case termhost::Parsed::done: return 0;
    case termhost::Parsed::failed: Error(error); return 2;
    case termhost::Parsed::run: break;
    }
  if (!o.charset.empty() && !termhost::CharsetKnown(o.charset)) {
     Error("unknown character set '" + o.charset + "' (iconv cannot convert UTF-8 to it)");
     return 2;
     }
  bool interactive = !o.Script();

  int logFd = -1;
  if (!o.logFile.empty()) {
     logFd = open(o.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
     if (logFd < 0) {
        Error("cannot open log file '" + o.logFile + "': " + strerror(errno));
        return 2;
        }
     }
  else if (interactive)
     logFd = open("/dev/null", O_WRONLY | O_CLOEXEC);

  // Standard output holds the blocks only: keep it for them and send what
  // the plugins write there to standard error.
  errFd = dup(2);
  int blockFd = -1;
  if (!interactive) {
     blockFd = dup(1);
     if (logFd >= 0)
        dup2(logFd, 2);
     dup2(2, 1);
     }

  SysLogLevel = o.level;
  cPlugin::SetConfigDirectory(o.configDir.c_str());
  cCharSetConv::SetSystemCharacterTable(!o.charset.empty() ? o.charset.c_str() : nl_langinfo(CODESET));
  I18nInitialize(o.localeDir.empty() ? NULL : o.localeDir.c_str());
  I18nSetLocale(hoststate::SetupValue(o.configDir, "OSDLanguage").c_str());
  if (o.screenColumns > 0)
     termhost::SetModelSize(o.screenColumns, o.screenLines);

  termhost::Host host;
  for (const std::string &option : o.plugins) {
      if (!host.plugins.Add(option)) {
         Error("-P needs a plugin name");
         return 2;
         }
      }
  if (!host.plugins.Load(o.libDir, &error)) {
     Error(error);
     return 2;
     }
  // The screen is up before the plugins start, so their messages show.
  if (interactive && !termhost::OpenScreen(logFd)) {
     Error("cannot open the terminal screen");
     return 2;
     }
  if (!host.plugins.Start(&error)) {
     if (interactive)
        termhost::CloseScreen();
     host.Unload(true);
     Error(error);
     return 2;
     }
  if (interactive) {
     host.OpenMainMenu();
     bool opened = termhost::RunScreen(host, o.open);
     host.Unload(true);  // menus first: they draw on the screen
     termhost::CloseScreen();
     if (!opened) {
        Error("plugin '" + o.open + "' has no main-menu entry to open");
        return 2;
        }
     return 0;
     }
  // Script mode starts with the main menu open, as if Menu had been pressed
  // (and the entry picked with --open).
  if (o.open.empty())
     host.OpenMainMenu();
  else if (!host.Open(o.open)) {
     host.Unload(true);
     Error("plugin '" + o.open + "' has no main-menu entry to open");
     return 2;
     }
  bool ok = termhost::RunScript(host, o.keys, o.screenColumns, o.screenLines, blockFd);
  host.Unload(true);
  close(blockFd);
  if (!ok) {
     Error(std::string("cannot write to standard output: ") + strerror(errno));
     return 1;
     }
  return 0;
}
