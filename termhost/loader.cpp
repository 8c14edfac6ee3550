// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's plugin loader.
#include <dlfcn.h>
#include <getopt.h>
#include <stdio.h>
#include <sstream>
#include "loader.h"

namespace termhost {

namespace {

// Splits at white space only; quotes have no meaning, so an argument can't contain a blank.
std::vector<std::string> Words(const std::string &s)
{
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string word;
  while (in >> word)
        w.push_back(word);
  return w;
}

// On failure the handle and the plugin made so far stay in P, where Unload finds and releases
// them.
bool LoadPlugin(LoadedPlugin &P, const std::string &Dir, std::string *Error)
{
  P.file = Dir + "/libvdr-" + P.name + ".so." + HOST_APIVERSION;
  // RTLD_NOW makes a missing symbol fail here and not at some later call; RTLD_GLOBAL lets
  // libraries loaded afterwards use this one's symbols.
  P.handle = dlopen(P.file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!P.handle) {
     // Calling dlerror clears the error, so its result is kept for both the test and the text.
     const char *e = dlerror();
     *Error = "cannot load plugin '" + P.name + "': " + (e ? e : P.file);
     return false;
     }
  void *(*creator)(void) = (void *(*)(void))dlsym(P.handle, "VDRPluginCreator");
  if (!creator) {
     *Error = "plugin '" + P.name + "' (" + P.file + ") has no VDRPluginCreator";
     return false;
     }
  P.destroyer = (void (*)(cPlugin *))dlsym(P.handle, "VDRPluginDestroyer");
  P.plugin = (cPlugin *)creator();
  if (!P.plugin) {
     *Error = "plugin '" + P.name + "': VDRPluginCreator returned nothing";
     return false;
     }
  P.plugin->SetName(P.name.c_str());
  // The pointers lead into P.args, so those strings must stay as they are while the plugin parses
  // them. The closing null is not counted in argc, as with main.
  std::vector<char *> argv;
  for (std::string &a : P.args)
      argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // With glibc, 0 makes getopt start afresh, so one plugin's parsing doesn't carry over into the
  // next.
  optind = 0;  // the plugin may parse its arguments with getopt
  if (!P.plugin->ProcessArgs(int(P.args.size()), argv.data())) {
     *Error = "plugin '" + P.name + "' rejected its arguments";
     return false;
     }
  return true;
}

} // namespace

bool PluginLoader::SetCopyFile(const std::string &File)
{
  // The Deverezu plugin's void SetCopyFileName(const char *), by its C++ name.
  static const char setter[] = "_Z15SetCopyFileNamePKc";
  bool set = false;
  for (LoadedPlugin &p : plugins) {
      void (*f)(const char *) = p.handle ? (void (*)(const char *))dlsym(p.handle, setter) : nullptr;
      if (f) {
         f(File.c_str());
         set = true;
         }
      }
  return set;
}

bool PluginLoader::Add(const std::string &Option)
{
  std::vector<std::string> words = Words(Option);
  if (words.empty())
     return false;
  LoadedPlugin p;
  p.name = words[0];
  // The name stays in as args[0], since getopt starts reading after it.
  p.args = words;
  plugins.push_back(p);
  return true;
}

// Runs Step of every plugin in their order; false with *Error set, saying
// the plugin "could not be " Done, at the first that fails.
static bool EachPlugin(std::vector<LoadedPlugin> &Plugins, bool (cPlugin::*Step)(void), const char *Done, std::string *Error)
{
  for (LoadedPlugin &p : Plugins) {
      if (!(p.plugin->*Step)()) {
         *Error = "plugin '" + p.name + "' could not be " + Done;
         return false;
         }
      }
  return true;
}

bool PluginLoader::Load(const std::string &LibDir, std::string *Error)
{
  // Names are kept in place from here on: SetName keeps the pointer.
  for (LoadedPlugin &p : plugins)
      if (!LoadPlugin(p, LibDir, Error))
         return false;
  return EachPlugin(plugins, &cPlugin::Initialize, "initialized", Error);
}

bool PluginLoader::Start(std::string *Error)
{
  return EachPlugin(plugins, &cPlugin::Start, "started", Error);
}

void PluginLoader::Unload(bool Stop)
{
  if (Stop) {
     for (auto p = plugins.rbegin(); p != plugins.rend(); ++p)
         if (p->plugin)
            p->plugin->Stop();
     }
  // Deleting runs code from the plugin's library, so this loop must be over before the first
  // dlclose. The pointers are cleared, so a second call, as from the destructor, finds nothing
  // left to do.
  for (auto p = plugins.rbegin(); p != plugins.rend(); ++p) {
      if (p->plugin) {
         if (p->destroyer)
            p->destroyer(p->plugin);
         else
            delete p->plugin;
         p->plugin = nullptr;
         }
      }
  // Writes out what the plugins printed so far while their libraries are still loaded.
  fflush(stdout);
  for (auto p = plugins.rbegin(); p != plugins.rend(); ++p) {
      if (p->handle)
         dlclose(p->handle);
      p->handle = nullptr;
      }
}

} // namespace termhost
