// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's text page: a menu whose display is one scrollable text.
#include "vdr/menu.h"
#include "vdr/status.h"

cMenuText::cMenuText(const char *Title, const char *Text, eDvbFont Font)
:cOsdMenu(Title)
{
  text = NULL;
  font = Font;
  SetText(Text);
}

cMenuText::~cMenuText()
{
  free(text);
}

void cMenuText::SetText(const char *Text)
{
  free(text);
  text = Text ? strdup(Text) : NULL;
}

void cMenuText::Display(void)
{
  cOsdMenu::Display();
  DisplayMenu()->SetText(text, font == fontFix);
  if (text)
     cStatus::MsgOsdTextItem(text);
}

eOSState cMenuText::ProcessKey(eKeys Key)
{
  switch (int(Key)) {
    case kUp | k_Repeat:
    case kUp:
    case kDown | k_Repeat:
    case kDown:
    case kLeft | k_Repeat:
    case kLeft:
    case kRight | k_Repeat:
    case kRight: {
         eKeys k = NORMALKEY(Key);
         bool up = k == kUp || k == kLeft;
         DisplayMenu()->Scroll(up, k == kLeft || k == kRight);
         cStatus::MsgOsdTextItem(NULL, up);
         return osContinue;
         }
    default: break;
    }
  eOSState state = cOsdMenu::ProcessKey(Key);
  if (state == osUnknown)
     return Key == kOk ? osBack : osContinue;
  return state;
}
