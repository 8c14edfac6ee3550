// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost's command line: options, their checks and the help text.
#include "options.h"

#include <getopt.h>
#include <iconv.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>

namespace termhost {

namespace {

// The screen sizes --screen and Size: take.
std::string SizeRange()
{
  // Built from the limits ParseSize checks, so the text follows them: with 10, 4 and 1000 it reads
  // "10x4 to 1000x1000".
  return std::to_string(MinColumns) + "x" + std::to_string(MinLines) + " to " +
         std::to_string(MaxSize) + "x" + std::to_string(MaxSize);
}

// Serves both --screen and a Size: key, so a refused size reads the same wherever it was given.
std::string SizeError(const std::string &Size)
{
  return "invalid screen size '" + Size + "' (WxH, " + SizeRange() + ")";
}

void Usage(FILE *f)
{
  std::string sizes = SizeRange();
  fprintf(f,
    "Usage: termhost [OPTIONS]\n"
    "Hosts plugins as VDR does and shows their menus on the terminal.\n"
    "\n"
    "  -c DIR            configuration directory, default . (plugins use DIR/plugins;\n"
    "                    the OSD language is DIR/setup.conf's OSDLanguage, as in VDR)\n"
    "  -L DIR            plugin library directory (default: the termhost binary's)\n"
    "  -P \"NAME [ARGS]\"  load plugin NAME from DIR/libvdr-NAME.so." HOST_APIVERSION ",\n"
    "                    passing ARGS to it (repeatable; default deverezu)\n"
    "  -l LEVEL          log level: 0 none, 1 errors, 2 +info, 3 +debug (default 3)\n"
    "  --log FILE        write log lines (standard error) to FILE\n"
    "                    (default: standard error in script mode, none on the screen)\n"
    "  --charset NAME    system character set (default: the locale's; UTF-8 = none);\n"
    "                    one iconv cannot convert UTF-8 to is refused (exit status 2)\n"
    "  --localedir DIR   message catalogues, DIR/LL_CC/LC_MESSAGES/vdr-" DEVEREZU_I18N_NAME ".mo\n"
    "                    (default: the build's own)\n"
    "  --copy FILE       where the Deverezu plugin keeps its copy of the feed\n"
    "                    (default: its own, /tmp/deverezu.vdr)\n"
    "  --keys \"K1 K2 ..\" script mode: press these keys, print one block per key\n"
    "  --screen WxH      script mode; each block ends with the screen as drawn at\n"
    "                    W columns and H lines (%s), one P: line per\n"
    "                    screen line\n"
    "  --open NAME       start with plugin NAME's entry picked in the main menu\n"
    "                    (its menu open; Back returns to the main menu)\n"
    "  -h, --help        this text\n"
    "\n"
    "Bad options, missing directories, unknown key names and plugins that cannot\n"
    "be loaded give a message on standard error and exit status 2.\n"
    "\n"
    "The Deverezu plugin reads its feeds from DIR/plugins/deverezu.conf, one\n"
    "\"Name: URL\" a line (for instance \"News: https://news.example/rss.xml\");\n"
    "# starts a comment. Only the first feed is fetched.\n"
    "\n"
    "The main menu is VDR's: 1 Schedule, 2 Channels, 3 Timers, 4 Recordings, then\n"
    "the plugins' entries from 5, then Setup; a digit opens the row with that\n"
    "number. termhost has no schedule, channels, timers, recordings or setup:\n"
    "those rows only say so.\n"
    "\n"
    "Keys on the terminal: Up/Down move a row; Left/Right and PgUp/PgDn a page;\n"
    "Home/End to the top/bottom; Enter = Ok; Backspace/Esc = Back; F1-F4 or\n"
    "r/g/y/b = Red/Green/Yellow/Blue; 0-9; m = Menu; q = quit.\n"
    "Script keys (--keys): Up Down Menu Ok Back Left Right Red Green Yellow Blue\n"
    "0-9; NAME:repeat for a held key; Size:WxH resizes the screen\n"
    "(%s, as --screen).\n", sizes.c_str(), sizes.c_str());
}

bool IsDirectory(const std::string &Path)
{
  struct stat st;
  // stat follows symbolic links, so a link to a directory passes. A path that cannot be examined
  // counts as no directory.
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BinaryDirectory()
{
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. Where
  // /proc gives no answer, the current directory stands in.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
     return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  // "/usr/bin/termhost" gives "/usr/bin". A slash at position 0, as in "/termhost", has to give
  // "/", because cutting there would leave an empty path.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// The UTF-8 test looks anywhere in the name and ignores case, so "de_DE.utf8" passes as well as
// "UTF-8", without asking iconv.
bool CharsetKnown(const std::string &Charset)
{
  // UTF-8 counts as none: nothing is converted (and nothing to check).
  if (strcasestr(Charset.c_str(), "UTF-8") || strcasestr(Charset.c_str(), "UTF8"))
     return true;
  // iconv_open takes the target first and the source second. The descriptor is opened just to
  // learn whether the conversion exists, and is closed again at once.
  iconv_t cd = iconv_open(Charset.c_str(), "UTF-8");
  if (cd == iconv_t(-1))
     return false;
  iconv_close(cd);
  return true;
}

bool Options::Script() const
{
  // A redirected standard input or output is enough for script mode, even without --keys; the
  // script then has no keys and prints just its start block. main has to ask before it points
  // descriptor 1 elsewhere, as isatty looks at the descriptors as they are now.
  return haveKeys || screenColumns > 0 || !isatty(0) || !isatty(1);
}

namespace {

enum { optLog = 1000, optCharset, optKeys, optOpen, optScreen, optLocaleDir, optCopy };

// Takes the value Arg of the option C (one getopt_long returned) into *O;
// the script keys stay a text in *Keys until the directories are checked.
// False with *Error set for a bad value.
bool TakeOption(int C, const char *Arg, Options *O, std::string *Keys, std::string *Error)
{
  switch (C) {
    case 'c': O->configDir = Arg; break;
    case 'L': O->libDir = Arg; break;
    case 'P': O->plugins.push_back(Arg); break;
    case 'l': {
         char *end = nullptr;
         long l = strtol(Arg, &end, 10);
         if (!*Arg || *end || l < 0 || l > 3) {
            *Error = std::string("invalid log level '") + Arg + "' (0-3)";
            return false;
            }
         O->level = int(l);
         }
         break;
    case optLog:
         O->logFile = Arg;
         if (O->logFile.empty()) {
            *Error = "--log needs a file name";
            return false;
            }
         break;
    case optCharset: O->charset = Arg; break;
    case optKeys: *Keys = Arg; O->haveKeys = true; break;
    case optScreen:
         if (!ParseSize(Arg, &O->screenColumns, &O->screenLines)) {
            *Error = SizeError(Arg);
            return false;
            }
         break;
    case optOpen: O->open = Arg; break;
    case optLocaleDir: O->localeDir = Arg; break;
    case optCopy:
         O->copyFile = Arg;
         if (O->copyFile.empty()) {
            *Error = "--copy needs a file name";
            return false;
            }
         break;
    }
  return true;
}

// The directories the options name exist.
bool DirectoriesExist(const Options &O, std::string *Error)
{
  if (!IsDirectory(O.configDir))
     *Error = "configuration directory '" + O.configDir + "' does not exist";
  else if (!IsDirectory(O.libDir))
     *Error = "plugin directory '" + O.libDir + "' does not exist";
  else if (!O.localeDir.empty() && !IsDirectory(O.localeDir))
     *Error = "locale directory '" + O.localeDir + "' does not exist";
  else
     return true;
  return false;
}

// Every key name of Keys is checked before anything runs.
bool TakeKeys(const std::string &Keys, Options *O, std::string *Error)
{
  std::istringstream words(Keys);
  std::string k;
  while (words >> k) {
        ScriptKey key;
        if (!ParseScriptKey(k, key)) {
           if (IsResize(k))
              *Error = SizeError(k.substr(strlen(ResizePrefix))) + " in key '" + k + "'";
           else
              *Error = "unknown key '" + k + "' (known: " + KeyNames + ")";
           return false;
           }
        O->keys.push_back(key);
        }
  return true;
}

} // namespace

Parsed ParseOptions(int argc, char *argv[], Options *O, std::string *Error)
{
  static const struct option longOptions[] = {
    { "log", required_argument, nullptr, optLog },
    { "charset", required_argument, nullptr, optCharset },
    { "keys", required_argument, nullptr, optKeys },
    { "screen", required_argument, nullptr, optScreen },
    { "open", required_argument, nullptr, optOpen },
    { "localedir", required_argument, nullptr, optLocaleDir },
    { "copy", required_argument, nullptr, optCopy },
    { "help", no_argument, nullptr, 'h' },
    { nullptr, 0, nullptr, 0 },
  };
  O->libDir = BinaryDirectory();
  std::string keys;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":c:L:P:l:h", longOptions, nullptr)) != -1) {
        if (c == 'h') {
           Usage(stdout);
           return Parsed::done;
           }
        if (c == ':') {
           *Error = std::string("option '") + argv[optind - 1] + "' needs an argument (see -h)";
           return Parsed::failed;
           }
        if (c == '?') {
           *Error = std::string("unknown option '") + argv[optind - 1] + "' (see -h)";
           return Parsed::failed;
           }
        if (!TakeOption(c, optarg, O, &keys, Error))
           return Parsed::failed;
        }
  if (optind < argc) {
     *Error = std::string("unexpected argument '") + argv[optind] + "' (see -h)";
     return Parsed::failed;
     }
  if (!DirectoriesExist(*O, Error) || !TakeKeys(keys, O, Error))
     return Parsed::failed;
  if (O->plugins.empty())
     O->plugins.push_back("deverezu");
  return Parsed::run;
}

} // namespace termhost
