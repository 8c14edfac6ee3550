// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Script mode: presses a list of keys and prints, at start and after each
// key, a block of lines telling what the screen shows.
#pragma once

#include <string>
#include <vector>
#include "host.h"
#include "vdr/keys.h"

namespace termhost {

// One key of a script: a key name as the host's remote-control setup has
// it, "NAME:repeat" for a held key, or "Size:WxH", a terminal resize.
struct ScriptKey {
  std::string name;
  eKeys key = kNone;
  int columns = 0, lines = 0;  // a resize when columns > 0
  };
// False for an unknown name (or a size ParseSize refuses).
bool ParseScriptKey(const std::string &Name, ScriptKey &Key);
// Whether Name is meant as a resize: it starts with ResizePrefix ("Size:").
extern const char *const ResizePrefix;
bool IsResize(const std::string &Name);
// "WxH" with W >= MinColumns, H >= MinLines, both at most MaxSize.
bool ParseSize(const std::string &Text, int *Columns, int *Lines);
enum { MinColumns = 10, MinLines = 4, MaxSize = 1000 };
// The key names, for messages.
extern const char *const KeyNames;

// A line-safe value: backslash, line feed and tab written as \\, \n, \t.
std::string Escape(const std::string &s);

// Runs the script on H (its main menu, or the menu Open picked, already
// open) and writes the blocks to Fd. Columns > 0: the screen is that size,
// and each block ends with it as drawn. False when writing failed.
bool RunScript(Host &H, const std::vector<ScriptKey> &Keys, int Columns, int Lines, int Fd);

} // namespace termhost
