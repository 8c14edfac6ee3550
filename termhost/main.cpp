// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost: command line, plugin loading and script mode.
#include <dlfcn.h>
#include <fcntl.h>
#include <getopt.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "setupconf.h"
#include "termhost.h"
#include "vdr/i18n.h"
#include "vdr/tools.h"

using termhost::Host;
using termhost::LoadedPlugin;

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

void Usage(FILE *f)
{
  fprintf(f,
    "Usage: termhost [OPTIONS]\n"
    "Hosts plugins as VDR does and shows their menus on the terminal.\n"
    "\n"
    "  -c DIR            configuration directory (plugins use DIR/plugins; default .)\n"
    "  -L DIR            plugin library directory (default: the termhost binary's)\n"
    "  -P NAME [ARGS]    load plugin NAME from DIR/libvdr-NAME.so." HOST_APIVERSION ",\n"
    "                    passing ARGS to it (repeatable; default deverezu)\n"
    "  -l LEVEL          log level 0-3: 0 none, 1 errors, 2 +info, 3 +debug (default 3)\n"
    "  --log FILE        write log lines (standard error) to FILE\n"
    "                    (default: standard error in script mode, nowhere on the screen)\n"
    "  --charset NAME    system character set (default: the locale's; UTF-8 = none)\n"
    "  --localedir DIR   message catalogues (default: the build's own); the OSD\n"
    "                    language is OSDLanguage in DIR/setup.conf, as in VDR\n"
    "  --keys \"K1 K2 ..\" script mode: press these keys, print one block per key\n"
    "  --open NAME       start with plugin NAME's entry picked in the main menu\n"
    "                    (its menu open; Back returns to the main menu)\n"
    "  -h, --help        this text\n"
    "\n"
    "The main menu is VDR's: 1 Schedule, 2 Channels, 3 Timers, 4 Recordings, then\n"
    "the plugins' entries from 5, then Setup; a digit opens the row with that\n"
    "number. termhost has no schedule, channels, timers, recordings or setup:\n"
    "those rows only say so.\n"
    "\n"
    "Keys: Up Down Menu Ok Back Left Right Red Green Yellow Blue 0-9; NAME:repeat\n"
    "for a held key. Interactive keys: arrows, Enter = Ok, Backspace/Esc = Back,\n"
    "F1-F4 or r/g/y/b = Red/Green/Yellow/Blue, 0-9 = digits, m = Menu, q = quit.\n");
}

bool IsDirectory(const std::string &Path)
{
  struct stat st;
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BinaryDirectory()
{
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
     return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> Words(const std::string &s)
{
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string word;
  while (in >> word)
        w.push_back(word);
  return w;
}

bool LoadPlugin(LoadedPlugin &P, const std::string &Dir)
{
  P.file = Dir + "/libvdr-" + P.name + ".so." + HOST_APIVERSION;
  P.handle = dlopen(P.file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!P.handle) {
     const char *e = dlerror();
     Error("cannot load plugin '" + P.name + "': " + (e ? e : P.file));
     return false;
     }
  void *(*creator)(void) = (void *(*)(void))dlsym(P.handle, "VDRPluginCreator");
  if (!creator) {
     Error("plugin '" + P.name + "' (" + P.file + ") has no VDRPluginCreator");
     return false;
     }
  P.destroyer = (void (*)(cPlugin *))dlsym(P.handle, "VDRPluginDestroyer");
  P.plugin = (cPlugin *)creator();
  if (!P.plugin) {
     Error("plugin '" + P.name + "': VDRPluginCreator returned nothing");
     return false;
     }
  P.plugin->SetName(P.name.c_str());
  std::vector<char *> argv;
  for (std::string &a : P.args)
      argv.push_back(&a[0]);
  argv.push_back(nullptr);
  optind = 0;  // the plugin may parse its arguments with getopt
  if (!P.plugin->ProcessArgs(int(P.args.size()), argv.data())) {
     Error("plugin '" + P.name + "' rejected its arguments");
     return false;
     }
  return true;
}

// Stops, deletes and unloads in reverse order, as the host shuts down.
void UnloadPlugins(Host &H, bool Stop)
{
  H.loop.Close();  // menus hold plugin code: gone before the libraries
  if (Stop) {
     for (auto p = H.plugins.rbegin(); p != H.plugins.rend(); ++p)
         if (p->plugin)
            p->plugin->Stop();
     }
  for (auto p = H.plugins.rbegin(); p != H.plugins.rend(); ++p) {
      if (p->plugin) {
         if (p->destroyer)
            p->destroyer(p->plugin);
         else
            delete p->plugin;
         p->plugin = nullptr;
         }
      }
  fflush(stdout);
  for (auto p = H.plugins.rbegin(); p != H.plugins.rend(); ++p) {
      if (p->handle)
         dlclose(p->handle);
      p->handle = nullptr;
      }
}

bool WriteAll(int Fd, const std::string &s)
{
  size_t done = 0;
  while (done < s.size()) {
        ssize_t n = write(Fd, s.data() + done, s.size() - done);
        if (n <= 0)
           return false;
        done += size_t(n);
        }
  return true;
}

}  // namespace

int main(int argc, char *argv[])
{
  setlocale(LC_ALL, "");
  std::string configDir = ".";
  std::string libDir = BinaryDirectory();
  std::vector<std::string> pluginArgs;
  int level = 3;
  std::string logFile;
  bool haveLog = false;
  std::string charset;
  bool haveCharset = false;
  std::string keys;
  bool haveKeys = false;
  std::string openEntry;
  static std::string localeDir;  // lives as long as the program, as I18nInitialize needs

  enum { optLog = 1000, optCharset, optKeys, optOpen, optLocaleDir };
  static const struct option longOptions[] = {
    { "log", required_argument, nullptr, optLog },
    { "charset", required_argument, nullptr, optCharset },
    { "keys", required_argument, nullptr, optKeys },
    { "open", required_argument, nullptr, optOpen },
    { "localedir", required_argument, nullptr, optLocaleDir },
    { "help", no_argument, nullptr, 'h' },
    { nullptr, 0, nullptr, 0 },
  };
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":c:L:P:l:h", longOptions, nullptr)) != -1) {
        switch (c) {
          case 'c': configDir = optarg; break;
          case 'L': libDir = optarg; break;
          case 'P': pluginArgs.push_back(optarg); break;
          case 'l': {
               char *end = nullptr;
               long l = strtol(optarg, &end, 10);
               if (!*optarg || *end || l < 0 || l > 3) {
                  Error(std::string("invalid log level '") + optarg + "' (0-3)");
                  return 2;
                  }
               level = int(l);
               }
               break;
          case optLog: logFile = optarg; haveLog = true; break;
          case optCharset: charset = optarg; haveCharset = true; break;
          case optKeys: keys = optarg; haveKeys = true; break;
          case optOpen: openEntry = optarg; break;
          case optLocaleDir: localeDir = optarg; break;
          case 'h': Usage(stdout); return 0;
          case ':':
               Error(std::string("option '") + argv[optind - 1] + "' needs an argument (see -h)");
               return 2;
          default:
               Error(std::string("unknown option '") + argv[optind - 1] + "' (see -h)");
               return 2;
          }
        }
  if (optind < argc) {
     Error(std::string("unexpected argument '") + argv[optind] + "' (see -h)");
     return 2;
     }
  if (!IsDirectory(configDir)) {
     Error("configuration directory '" + configDir + "' does not exist");
     return 2;
     }
  if (!IsDirectory(libDir)) {
     Error("plugin directory '" + libDir + "' does not exist");
     return 2;
     }
  if (!localeDir.empty() && !IsDirectory(localeDir)) {
     Error("locale directory '" + localeDir + "' does not exist");
     return 2;
     }
  // Every key name is checked before anything runs.
  std::vector<std::string> keyNames = Words(keys);
  std::vector<eKeys> keyCodes;
  for (const std::string &k : keyNames) {
      eKeys code;
      if (!termhost::ParseKey(k, code)) {
         Error("unknown key '" + k + "' (known: Up Down Menu Ok Back Left Right Red Green Yellow Blue 0-9, NAME:repeat)");
         return 2;
         }
      keyCodes.push_back(code);
      }
  if (pluginArgs.empty())
     pluginArgs.push_back("deverezu");

  bool interactive = !haveKeys && isatty(0) && isatty(1);

  int logFd = -1;
  if (haveLog) {
     logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
     if (logFd < 0) {
        Error("cannot open log file '" + logFile + "': " + strerror(errno));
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

  SysLogLevel = level;
  cPlugin::SetConfigDirectory(configDir.c_str());
  cCharSetConv::SetSystemCharacterTable(haveCharset ? charset.c_str() : nl_langinfo(CODESET));
  I18nInitialize(localeDir.empty() ? NULL : localeDir.c_str());
  I18nSetLocale(hoststate::SetupValue(configDir, "OSDLanguage").c_str());

  Host host;
  for (const std::string &option : pluginArgs) {
      std::vector<std::string> words = Words(option);
      if (words.empty()) {
         Error("-P needs a plugin name");
         return 2;
         }
      LoadedPlugin p;
      p.name = words[0];
      p.args = words;
      host.plugins.push_back(p);
      }
  // Names are kept in place from here on: SetName keeps the pointer.
  for (LoadedPlugin &p : host.plugins) {
      if (!LoadPlugin(p, libDir)) {
         UnloadPlugins(host, false);
         return 2;
         }
      }
  for (LoadedPlugin &p : host.plugins) {
      if (!p.plugin->Initialize()) {
         Error("plugin '" + p.name + "' could not be initialized");
         UnloadPlugins(host, false);
         return 2;
         }
      }

  // The screen is up before the plugins start, so their messages show.
  if (interactive && !termhost::OpenScreen(logFd)) {
     Error("cannot open the terminal screen");
     UnloadPlugins(host, false);
     return 2;
     }
  for (LoadedPlugin &p : host.plugins) {
      if (!p.plugin->Start()) {
         if (interactive)
            termhost::CloseScreen();
         Error("plugin '" + p.name + "' could not be started");
         UnloadPlugins(host, true);
         return 2;
         }
      }
  if (interactive) {
     host.OpenMainMenu();
     bool opened = termhost::RunScreen(host, openEntry);
     UnloadPlugins(host, true);  // menus first: they draw on the screen
     termhost::CloseScreen();
     if (!opened) {
        Error("plugin '" + openEntry + "' has no main-menu entry to open");
        return 2;
        }
     return 0;
     }
  // Script mode starts with the main menu open, as if Menu had been pressed
  // (and the entry picked with --open).
  size_t nextMessage = 0;
  if (openEntry.empty())
     host.OpenMainMenu();
  else if (!host.Open(openEntry)) {
     Error("plugin '" + openEntry + "' has no main-menu entry to open");
     UnloadPlugins(host, true);
     return 2;
     }
  fflush(stdout);
  bool ok = WriteAll(blockFd, termhost::Block("start", &nextMessage));
  for (size_t i = 0; ok && i < keyCodes.size(); i++) {
      host.Key(keyCodes[i]);
      fflush(stdout);
      ok = WriteAll(blockFd, termhost::Block(keyNames[i], &nextMessage));
      }
  UnloadPlugins(host, true);
  close(blockFd);
  if (!ok) {
     Error(std::string("cannot write to standard output: ") + strerror(errno));
     return 1;
     }
  return 0;
}
