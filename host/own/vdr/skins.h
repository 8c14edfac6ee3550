// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the skin's menu display and on-screen messages.
// The display here is a model of the screen that the terminal host draws and
// the tests inspect (see host/own/hoststate.h).
#pragma once

#include "keys.h"
#include "tools.h"

enum eMessageType { mtStatus = 0, mtInfo, mtWarning, mtError };

class cSkinDisplayMenu {
public:
  enum { MaxTabs = 6 };
  virtual ~cSkinDisplayMenu() {}
  // Scrolls the text area by a line, or by a page when Page is set.
  virtual void Scroll(bool Up, bool Page);
  virtual int MaxItems(void);
  virtual void Clear(void);
  virtual void SetTitle(const char *Title);
  virtual void SetButtons(const char *Red, const char *Green = NULL, const char *Yellow = NULL, const char *Blue = NULL);
  virtual void SetItem(const char *Text, int Index, bool Current, bool Selectable);
  // The list has Total rows in all, Offset is the one shown first.
  virtual void SetScrollbar(int Total, int Offset);
  virtual void SetText(const char *Text, bool FixedFont);
  };

class cSkins {
public:
  eKeys Message(eMessageType Type, const char *s, int Seconds = 0);
  };

extern cSkins Skins;
