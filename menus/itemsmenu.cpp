// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The item list menu.
#include "menus/itemsmenu.h"
#include "feed/parser.h"
#include "feedlist/feedlist.h"
#include <vdr/skins.h>
#include "menus/menuitem.h"
#include "host/i18n.h"

cDeverezuItemsMenu::cDeverezuItemsMenu(void)
:cDeverezuMenu(trDeverezu("Select Deverezu item"))
{
  // Only the first feed of the list is ever shown.
  cDeverezuItem *Feed = DeverezuItems.First();
  if (Feed) {
     // A status message doesn't hold the host's main loop, as an info
     // message would: it is up while the download blocks and comes down
     // once the menu is built.
     Skins.Message(mtStatus, trDeverezu("Loading Deverezu items ..."));
     switch (Parser.DownloadAndParse(Feed->Url())) {
       case cParser::Parsed:
            for (cItem *Item = Parser.items.First(); Item; Item = Parser.items.Next(Item))
                Add(new cOsdItem(Item->GetTitle(), osUnknown, true), false, NULL);
            Display();
            break;
       case cParser::NotDownloaded:
            Skins.Message(mtError, trDeverezu("Can't download Deverezu item!"), 0);
            break;
       case cParser::NotParsed:
            Skins.Message(mtError, trDeverezu("Can't parse Deverezu item!"), 0);
            break;
       default:
            Skins.Message(mtError, trDeverezu("Unknown error!"), 0);
            break;
       }
     }
  SetNoticeHelp();
  if (Feed)
     Skins.Message(mtStatus, NULL);
}

eOSState cDeverezuItemsMenu::ShowDetails(void)
{
  // Without rows there is no item to show.
  int Index = Current();
  cItem *Item = Index >= 0 ? Parser.items.Get(Index) : NULL;
  if (!Item)
     return osContinue;
  return AddSubMenu(new cDeverezuMenuItem(Item->GetDate(), Item->GetTitle(), Item->GetLink(), Item->GetDescription()));
}

eOSState cDeverezuItemsMenu::ProcessKey(eKeys Key)
{
  eOSState state = cDeverezuMenu::ProcessKey(Key);
  if (state != osUnknown)
     return state;
  // A held Ok carries the repeat flag and opens nothing.
  return Key == kOk ? ShowDetails() : osContinue;
}
