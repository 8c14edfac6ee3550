// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's host: runs the plugins the loader loaded, keeps VDR's
// main menu and routes keys to the open menu.
#pragma once

#include <string>
#include "hoststate.h"
#include "loader.h"
#include "vdr/keys.h"

namespace termhost {

class Host {
public:
  PluginLoader plugins;
  hoststate::MenuLoop loop;
  ~Host() { Unload(false); }
  // Closes the menus, then stops the plugins (when Stop), deletes and
  // unloads them, in reverse order, as the host shuts down.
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

} // namespace termhost
