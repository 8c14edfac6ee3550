// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost's command line.
#pragma once

#include <string>
#include <vector>
#include "script.h"

namespace termhost {

struct Options {
  std::string configDir = ".";
  std::string libDir;                    // default: the termhost binary's
  std::vector<std::string> plugins;      // -P options; default deverezu
  int level = 3;
  std::string logFile;                   // "" for none
  std::string charset;                   // "" for the locale's
  std::string localeDir;                 // message catalogues, "" for the build's own
  std::string copyFile;                  // --copy FILE, "" for the plugin's own
  bool haveKeys = false;
  std::vector<ScriptKey> keys;
  std::string open;                      // --open NAME, "" for none
  int screenColumns = 0, screenLines = 0;  // --screen WxH, 0 for none
  bool Script() const;                   // script mode rather than the terminal
  };

enum class Parsed { run, done, failed };
// Reads the command line into *O. Done after --help (printed on standard
// output), failed with *Error set for anything that cannot run: an unknown
// option, a bad value, a missing directory, an unknown key name.
Parsed ParseOptions(int argc, char *argv[], Options *O, std::string *Error);

// Whether iconv converts UTF-8 (the plugins' texts) to Charset; UTF-8 itself
// counts as none, as the system character table has it.
bool CharsetKnown(const std::string &Charset);

} // namespace termhost
