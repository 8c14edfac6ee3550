// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's host: loads plugins as VDR does, keeps VDR's main
// menu and routes keys to the open menu.
#pragma once

#include <string>
#include <vector>
#include "hoststate.h"
#include "vdr/keys.h"
#include "vdr/plugin.h"

namespace termhost {

struct LoadedPlugin {
  std::string name;
  std::vector<std::string> args;  // args[0] is the name, as the host passes it
  std::string file;
  void *handle = nullptr;
  cPlugin *plugin = nullptr;
  void (*destroyer)(cPlugin *) = nullptr;
};

class Host {
 public:
  std::vector<LoadedPlugin> plugins;
  hoststate::MenuLoop loop;
  ~Host() { Unload(false); }
  // Adds a plugin from a -P option's words ("NAME [ARGS]"); false for none.
  bool AddPlugin(const std::string &Option);
  // Loads each plugin from LibDir (dlopen, VDRPluginCreator, ProcessArgs),
  // then initializes them; false with *Error set when one fails.
  bool Load(const std::string &LibDir, std::string *Error);
  bool Start(std::string *Error);
  // Closes the menus, stops the plugins (when Stop), deletes and unloads
  // them, in reverse order, as the host shuts down.
  void Unload(bool Stop);
  // VDR's main menu: the built-in entries, the plugins' entries, Setup.
  void OpenMainMenu();
  // Menu toggles the main menu; other keys go to the open menu. A plugin's
  // menu opens as a sub-menu of the main menu.
  void Key(eKeys Key);
  // Key again and again as long as each press changes the screen (to one
  // end of a list or text: Home, End).
  void KeyToTheEnd(eKeys Key);
  // Opens the main menu and picks plugin Name's entry in it, as a user
  // would; false when no such plugin is loaded or it has no entry.
  bool Open(const std::string &Name);
  // A new screen size (Columns x Lines): the open menu is drawn anew at it.
  void Resize(int Columns, int Lines);
 private:
  void Settle(eOSState State);
};

}  // namespace termhost
