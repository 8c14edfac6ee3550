// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the plugin base class and the creator entry point.
#pragma once

#include <time.h>
#include "i18n.h"
#include "osdbase.h"
#include "tools.h"

#define VDRPLUGINCREATOR(PluginClass) \
  extern "C" void *VDRPluginCreator(void) { return new PluginClass; } \
  extern "C" void VDRPluginDestroyer(PluginClass *p) { delete p; }

class cMenuSetupPage;

class cPlugin {
private:
  static cString configDirectory;
  const char *name;
public:
  cPlugin(void);
  virtual ~cPlugin();
  const char *Name(void) { return name; }
  void SetName(const char *s);
  virtual const char *Version(void) = 0;
  virtual const char *Description(void) = 0;
  virtual const char *CommandLineHelp(void);
  virtual bool ProcessArgs(int argc, char *argv[]);
  virtual bool Initialize(void);
  virtual bool Start(void);
  virtual void Stop(void);
  virtual void Housekeeping(void);
  virtual void MainThreadHook(void);
  virtual cString Active(void);
  virtual time_t WakeupTime(void);
  virtual const char *MainMenuEntry(void);
  virtual cOsdObject *MainMenuAction(void);
  virtual cMenuSetupPage *SetupMenu(void);
  virtual bool SetupParse(const char *Name, const char *Value);
  virtual bool Service(const char *Id, void *Data = NULL);
  virtual const char **SVDRPHelpPages(void);
  virtual cString SVDRPCommand(const char *Command, const char *Option, int &ReplyCode);
  // The host's configuration directory; plugins get "<dir>/plugins[/<name>]".
  static void SetConfigDirectory(const char *Dir);
  static const char *ConfigDirectory(const char *PluginName = NULL);
  };
