// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's plugin loader: finds, creates and runs plugins through
// their life cycle the way VDR does.
#pragma once

#include <string>
#include <vector>
#include "vdr/plugin.h"

namespace termhost {

// One plugin as the loader keeps it, from its -P option to its unloading.
struct LoadedPlugin {
  std::string name;
  std::vector<std::string> args;  ///< args[0] is the name, as the host passes it
  std::string file;               ///< the library, set by Load
  void *handle = nullptr;         ///< dlopen's handle, null until loaded
  cPlugin *plugin = nullptr;      ///< what VDRPluginCreator made
  void (*destroyer)(cPlugin *) = nullptr;  ///< VDRPluginDestroyer, if the library has one
  };

// The plugins in the order they were added: VDR's order for loading,
// initializing and starting them, reversed for stopping and unloading.
class PluginLoader {
public:
  ~PluginLoader() { Unload(false); }
  const std::vector<LoadedPlugin> &List() const { return plugins; }
  bool Add(const std::string &Option);
      ///< Adds a plugin from a -P option's words ("NAME [ARGS]"); false for none.
  bool Load(const std::string &LibDir, std::string *Error);
      ///< Loads each plugin from LibDir/libvdr-NAME.so.HOST_APIVERSION
      ///< (dlopen, VDRPluginCreator, SetName, ProcessArgs), then initializes
      ///< them all; false with *Error set at the first that fails.
  bool SetCopyFile(const std::string &File);
      ///< Gives File to every loaded plugin that keeps a copy of what it
      ///< read (the Deverezu plugin's SetCopyFileName); false when none does.
  bool Start(std::string *Error);
      ///< Starts each plugin; false with *Error set at the first that fails.
  void Unload(bool Stop);
      ///< Stops the plugins (when Stop), deletes them and closes their
      ///< libraries, each step in reverse order. Whatever holds plugin code
      ///< (their menus) must be gone before.
private:
  std::vector<LoadedPlugin> plugins;
  };

} // namespace termhost
