// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin object VDR talks to through cPlugin.
#pragma once

#include <vdr/plugin.h>

class cPluginDeverezuReader : public cPlugin {
public:
  cPluginDeverezuReader(void) {}
  virtual ~cPluginDeverezuReader() {}
  virtual const char *Version(void) override;
  virtual const char *Description(void) override;
  virtual const char *CommandLineHelp(void) override { return NULL; }
  virtual bool ProcessArgs(int argc, char *argv[]) override { (void)argc; (void)argv; return true; }
  virtual bool Initialize(void) override { return true; }
  // Binds the translation domain, reads the feed list.
  virtual bool Start(void) override;
  virtual void Stop(void) override {}
  virtual void Housekeeping(void) override {}
  virtual cString Active(void) override { return NULL; }
  virtual const char *MainMenuEntry(void) override;
  virtual cOsdObject *MainMenuAction(void) override;
  virtual cMenuSetupPage *SetupMenu(void) override { return NULL; }
  virtual bool SetupParse(const char *Name, const char *Value) override { (void)Name; (void)Value; return false; }
  // VDR 2.6's cPlugin has no such operations; they are plain members here.
  bool HasSetupOptions(void) { return false; }
  const char *MenuSetupPluginEntry(void);
  virtual bool Service(const char *Id, void *Data = NULL) override { (void)Id; (void)Data; return false; }
  virtual const char **SVDRPHelpPages(void) override { return NULL; }
  virtual cString SVDRPCommand(const char *Command, const char *Option, int &ReplyCode) override { (void)Command; (void)Option; (void)ReplyCode; return NULL; }
  };
