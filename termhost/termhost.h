// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host: loads plugins as the host does and runs their menus,
// either from a script of key names or on an ncurses screen.
#pragma once

#include <string>
#include <vector>
#include "vdr/keys.h"
#include "vdr/osdbase.h"
#include "vdr/plugin.h"
#include "hoststate.h"

namespace termhost {

// Key names as the host's remote-control setup has them, "NAME:repeat" for a
// held key. False for an unknown name.
bool ParseKey(const std::string &Name, eKeys &Key);

// A line-safe value: backslash, line feed and tab written as \\, \n, \t.
std::string Escape(const std::string &s);

// One block of script output: the screen after a key, and the messages
// shown since the previous block (Messages() from index *NextMessage on).
std::string Block(const std::string &Head, size_t *NextMessage);

struct LoadedPlugin {
  std::string name;
  std::vector<std::string> args;  // args[0] is the name, as the host passes it
  std::string file;
  void *handle = nullptr;
  cPlugin *plugin = nullptr;
  void (*destroyer)(cPlugin *) = nullptr;
};

// The running host: its plugins and the open OSD object.
class Host {
 public:
  std::vector<LoadedPlugin> plugins;
  hoststate::MenuLoop loop;
  // VDR's main menu: the built-in entries, the plugins' entries, Setup.
  void OpenMainMenu();
  // Menu toggles the main menu; other keys go to the open menu. A plugin's
  // menu opens as a sub-menu of the main menu.
  void Key(eKeys Key);
  // Opens the main menu and picks plugin Name's entry in it, as a user
  // would; false when no such plugin is loaded or it has no entry.
  bool Open(const std::string &Name);
 private:
  void Settle(eOSState State);
};

// The ncurses screen. OpenScreen takes the terminal and then sends standard
// output and standard error to LogFd, so nothing a plugin writes garbles
// the screen; RunScreen first picks plugin Open's main-menu entry (unless
// empty; false when it cannot) and then routes keys until q; CloseScreen
// gives the terminal back.
bool OpenScreen(int LogFd);
bool RunScreen(Host &H, const std::string &Open);
void CloseScreen();

}  // namespace termhost
