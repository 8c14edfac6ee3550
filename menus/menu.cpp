// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The blue key of the plugin's menus.
#include "menus/menu.h"
#include "menus/impressum.h"
#include "host/i18n.h"

cDeverezuMenu::cDeverezuMenu(const char *Title)
:cOsdMenu(Title, 0, 0, 0, 0, 0)
{
}

void cDeverezuMenu::SetNoticeHelp(void)
{
  SetHelp(NULL, NULL, NULL, trDeverezu("Impressum"));
}

eOSState cDeverezuMenu::ProcessKey(eKeys Key)
{
  eOSState state = cOsdMenu::ProcessKey(Key);
  if (state == osUnknown && Key == kBlue)
     return AddSubMenu(new cDeverezuImpressumMenu);
  return state;
}
