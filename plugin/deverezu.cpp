// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin object VDR loads: reads the feed list at start and opens the
// item list from the main menu.
#include "plugin/deverezu.h"
#include <vdr/skins.h>
#include "feedlist/feedlist.h"
#include "menus/itemsmenu.h"
#include "host/i18n.h"
#include "host/log.h"

static const char *VERSION        = "0.0.1";
static const char *DESCRIPTION    = trNOOP("Show the new feeds around the Dozovid");
static const char *MAINMENUENTRY  = trNOOP("Deverezu");

const char *cPluginDeverezuReader::Version(void) { return VERSION; }
const char *cPluginDeverezuReader::Description(void) { return trDeverezu(DESCRIPTION); }
const char *cPluginDeverezuReader::MainMenuEntry(void) { return trDeverezu(MAINMENUENTRY); }
const char *cPluginDeverezuReader::MenuSetupPluginEntry(void) { return trDeverezu(MAINMENUENTRY); }

bool cPluginDeverezuReader::Start(void)
{
  I18nRegister(DEVEREZU_I18N_NAME);
  // Read once; the plugin runs without a list, the menu is then empty.
  cString FileName = AddDirectory(ConfigDirectory(), "deverezu.conf");
  if (!DeverezuItems.Load(FileName)) {
     // The host's lines name neither the plugin nor, for a missing file,
     // the path: this one does, with the reason, for a search of the log.
     LogError("cPluginDeverezuReader::Start(): couldn't read the feed list %s: %s",
              *FileName, *cDeverezuItems::Fault(FileName));
     Skins.Message(mtInfo, trDeverezu("ConfigFile deverezu.conf not found!"), 0);
     }
  return true;
}

cOsdObject *cPluginDeverezuReader::MainMenuAction(void)
{
  // The menu shows the loading notice while it downloads.
  return new cDeverezuItemsMenu;
}

VDRPLUGINCREATOR(cPluginDeverezuReader)
