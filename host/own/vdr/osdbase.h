// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: OSD menus and menu items, as the VDR 2.6 API has them.
#pragma once

#include "keys.h"
#include "tools.h"

// Declares the tree of menu objects that keys travel through and that draws on the skin's menu
// display. A menu is both an OSD object and the owning list of its items, so items left in it are
// deleted with it. A menu can hold one sub-menu, which may hold another, forming a chain. Key
// handlers report back through an eOSState.
class cSkinDisplayMenu;
namespace hoststate { class MenuLoop; }

enum eOSState { osUnknown,
                osContinue,
                osSchedule,
                osChannels,
                osTimers,
                osRecordings,
                osPlugin,
                osSetup,
                osCommands,
                osPause,
                osRecord,
                osReplay,
                osStopRecord,
                osStopReplay,
                osCancelEdit,
                osBack,
                osEnd,
              };

class cOsdItem : public cListObject {
private:
  char *text;
  eOSState state;
  bool selectable;
public:
  cOsdItem(eOSState State = osUnknown);
  cOsdItem(const char *Text, eOSState State = osUnknown, bool Selectable = true);
  virtual ~cOsdItem();
  bool Selectable(void) const { return selectable; }
  void SetText(const char *Text, bool Copy = true);
  void SetSelectable(bool Selectable);
  const char *Text(void) const { return text; }
  virtual eOSState ProcessKey(eKeys Key);
  };

class cOsdObject {
  friend class cOsdMenu;
private:
  // False from the constructor on; the friend declaration lets cOsdMenu reach it, as there is no
  // setter.
  bool isMenu;
  bool needsFastResponse;
public:
  cOsdObject(bool FastResponse = false) { isMenu = false; needsFastResponse = FastResponse; }
  virtual ~cOsdObject() {}
  virtual bool NeedsFastResponse(void) { return needsFastResponse; }
  bool IsMenu(void) const { return isMenu; }
  virtual void Show(void);
  // The default ignores the key and answers osUnknown, so an object without its own handler
  // reports nothing done.
  virtual eOSState ProcessKey(eKeys Key) { (void)Key; return osUnknown; }
  };

class cOsdMenu : public cOsdObject, public cList<cOsdItem> {
  friend class hoststate::MenuLoop;  // redraws the innermost sub-menu
private:
  char *title;
  int cols[5];
  int first, current;
  cOsdMenu *subMenu;
  const char *helpRed, *helpGreen, *helpYellow, *helpBlue;
  void DisplayHelp(void);
protected:
  cSkinDisplayMenu *DisplayMenu(void);
  // Overrides the list's virtual Clear, so a call through cListBase lands here too; only the
  // list's destructor bypasses it.
  virtual void Clear(void);
  const char *Title(void) { return title; }
  bool SelectableItem(int idx);
  void SetCurrent(cOsdItem *Item);
  void CursorUp(void);
  void CursorDown(void);
  void PageUp(void);
  void PageDown(void);
  eOSState AddSubMenu(cOsdMenu *SubMenu);
  eOSState CloseSubMenu(bool ReDisplay = true);
  bool HasSubMenu(void) { return subMenu; }
  cOsdMenu *SubMenu(void) { return subMenu; }
  void SetTitle(const char *Title);
  void SetHelp(const char *Red, const char *Green = NULL, const char *Yellow = NULL, const char *Blue = NULL);
  // Takes an index and hides cListBase::Del, which takes an object; derived menus must qualify the
  // name to reach that one.
  virtual void Del(int Index);
public:
  cOsdMenu(const char *Title, int c0 = 0, int c1 = 0, int c2 = 0, int c3 = 0, int c4 = 0);
  virtual ~cOsdMenu();
  // Asks down the chain: with A holding B holding C, C's own flag decides, and A's counts again
  // once its sub-menu is gone.
  virtual bool NeedsFastResponse(void) { return subMenu ? subMenu->NeedsFastResponse() : cOsdObject::NeedsFastResponse(); }
  int Current(void) const { return current; }
  // Hides the non-virtual cListBase::Add; adding through a cListBase reference skips this method
  // and its Current argument.
  void Add(cOsdItem *Item, bool Current = false, cOsdItem *After = NULL);
  void Ins(cOsdItem *Item, bool Current = false, cOsdItem *Before = NULL);
  virtual void Display(void);
  virtual eOSState ProcessKey(eKeys Key);
  };
