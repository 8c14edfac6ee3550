// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's inspection state: messages, status notes, the screen
// model, and the menu loop. (The log sink lives with the log in log.cpp.)
#include "hoststate.h"
#include "internal.h"

namespace hoststate {

namespace {
std::vector<Message> messages;
std::string statusLine;
std::vector<TextItemNote> textItemNotes;
Screen screen;
int screenLines = 10;
int screenColumns = 60;
void (*messageHook)(const Message &) = nullptr;
} // namespace

std::vector<Message> &Messages() { return messages; }
const std::string &StatusLine() { return statusLine; }
std::vector<TextItemNote> &TextItemNotes() { return textItemNotes; }
const Screen &CurrentScreen() { return screen; }
Screen &EditScreen() { return screen; }
int ScreenLines() { return screenLines; }
int ScreenColumns() { return screenColumns; }
void SetScreenLines(int Lines) { SetScreenSize(screenColumns, Lines); }

void SetScreenSize(int Columns, int Lines)
{
  size_t keep = TextPosition();
  screenColumns = Columns > 0 ? Columns : 1;
  screenLines = Lines > 0 ? Lines : 1;
  WrapScreenText(keep);
}
void SetMessageHook(void (*Hook)(const Message &)) { messageHook = Hook; }

void NotifyMessage(const Message &M)
{
  if (M.type == mtStatus)
     statusLine = M.text;
  if (messageHook)
     messageHook(M);
}

void Reset()
{
  messages.clear();
  statusLine.clear();
  textItemNotes.clear();
  bool open = screen.open;  // the display itself lives as long as a menu does
  screen = Screen();
  screen.open = open;
}

MenuLoop::~MenuLoop()
{
  Close();
}

void MenuLoop::Open(cOsdObject *Menu)
{
  if (Menu == menu)
     return;
  Close();
  menu = Menu;
  if (menu)
     menu->Show();
}

eOSState MenuLoop::Key(eKeys Key)
{
  if (!menu)
     return osUnknown;
  eOSState state = menu->ProcessKey(Key);
  // The open object is the whole OSD (the main menu with its sub-menus, or
  // a plugin's object in its place): leaving it closes the OSD.
  if (state == osBack || state == osEnd)
     Close();
  return state;
}

void MenuLoop::Redisplay()
{
  if (!menu)
     return;
  if (!menu->IsMenu()) {
     menu->Show();
     return;
     }
  cOsdMenu *m = static_cast<cOsdMenu *>(menu);
  while (m->subMenu)
        m = m->subMenu;
  std::string text = screen.hasText ? screen.text : std::string();
  bool hadText = screen.hasText;
  size_t at = TextPosition();
  m->Display();
  if (hadText && screen.hasText && screen.text == text)
     ShowTextAt(at);
}

void MenuLoop::Close()
{
  cOsdObject *m = menu;
  menu = nullptr;
  delete m;
}

} // namespace hoststate
