// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's skin: the menu display draws into the screen model (its
// text area is in textarea.cpp), and messages are recorded (and logged as
// the host logs them).
#include "vdr/skins.h"
#include "hoststate.h"
#include "internal.h"

cSkins Skins;

static std::string NonNull(const char *s)
{
  return s ? s : "";
}

int cSkinDisplayMenu::MaxItems(void)
{
  return hoststate::ScreenLines();
}

void cSkinDisplayMenu::Clear(void)
{
  // Title and buttons stay: a menu redraws them when it displays itself.
  hoststate::Screen &s = hoststate::EditScreen();
  s.rows.clear();
  s.selectable.clear();
  s.current = -1;
  s.listTotal = 0;
  s.listOffset = 0;
  hoststate::SetScreenText(NULL, false);
}

void cSkinDisplayMenu::SetTitle(const char *Title)
{
  hoststate::EditScreen().title = NonNull(Title);
}

void cSkinDisplayMenu::SetButtons(const char *Red, const char *Green, const char *Yellow, const char *Blue)
{
  hoststate::Screen &s = hoststate::EditScreen();
  s.buttons[0] = NonNull(Red);
  s.buttons[1] = NonNull(Green);
  s.buttons[2] = NonNull(Yellow);
  s.buttons[3] = NonNull(Blue);
}

void cSkinDisplayMenu::SetItem(const char *Text, int Index, bool Current, bool Selectable)
{
  if (Index < 0)
     return;
  hoststate::Screen &s = hoststate::EditScreen();
  size_t i = size_t(Index);
  if (s.rows.size() <= i) {
     s.rows.resize(i + 1);
     s.selectable.resize(i + 1, false);
     }
  s.rows[i] = NonNull(Text);
  s.selectable[i] = Selectable;
  if (Current)
     s.current = Index;
  else if (s.current == Index)
     s.current = -1;
}

void cSkinDisplayMenu::SetScrollbar(int Total, int Offset)
{
  hoststate::Screen &s = hoststate::EditScreen();
  s.listTotal = Total;
  s.listOffset = Offset;
}

eKeys cSkins::Message(eMessageType Type, const char *s, int Seconds)
{
  // A null text only takes a message down: recorded for the status line,
  // nothing to record for the others (they are gone when their time is up).
  if (!s) {
     if (Type == mtStatus) {
        hoststate::Messages().push_back(hoststate::Message{mtStatus, "", 0, true});
        hoststate::NotifyMessage(hoststate::Messages().back());
        }
     return kNone;
     }
  switch (Type) {
    case mtInfo:  isyslog("info: %s", s); break;
    case mtError: esyslog("ERROR: %s", s); break;
    default: break;
    }
  hoststate::Messages().push_back(hoststate::Message{Type, s, Seconds});
  hoststate::NotifyMessage(hoststate::Messages().back());
  return kNone;
}
