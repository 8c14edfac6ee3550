// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The page of one feed item.
#include "menus/menuitem.h"
#include <vdr/skins.h>
#include <vdr/status.h>
#include "host/i18n.h"

static const char *NonNull(const char *s)
{
  return s ? s : "";
}

cDeverezuMenuItem::cDeverezuMenuItem(const char *Date, const char *Title, const char *Link, const char *Description)
:cDeverezuMenu(trDeverezu("Deverezu item"))
{
  (void)Link;
  text = cString::sprintf("%s%s%s%s%s", NonNull(Date), "\n\n", NonNull(Title), "\n\n", NonNull(Description));
  Display();
}

void cDeverezuMenuItem::Display(void)
{
  cOsdMenu::Display();
  DisplayMenu()->SetText(text, false);
  cStatus::MsgOsdTextItem(text, false);
  SetNoticeHelp();
}

eOSState cDeverezuMenuItem::ProcessKey(eKeys Key)
{
  // The arrows scroll this page's text area before the host menu sees them,
  // so they act even while a sub-menu is open.
  switch (int(Key)) {
    case kUp:
    case kUp | k_Repeat:
    case kDown:
    case kDown | k_Repeat:
    case kLeft:
    case kLeft | k_Repeat:
    case kRight:
    case kRight | k_Repeat: {
         eKeys k = NORMALKEY(Key);
         DisplayMenu()->Scroll(k == kUp || k == kLeft, k == kLeft || k == kRight);
         // Left pages up, yet the status monitors hear "up" only for Up:
         // the page has always told them so, and they may rely on it.
         cStatus::MsgOsdTextItem(NULL, k == kUp);
         return osContinue;
         }
    default: break;
    }
  eOSState state = cDeverezuMenu::ProcessKey(Key);
  if (state != osUnknown)
     return state;
  return Key == kOk ? osBack : osContinue;
}
