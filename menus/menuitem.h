// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The page of one feed item: date, title and description as scrollable text.
#pragma once

#include "menus/menu.h"
#include <vdr/tools.h>

class cDeverezuMenuItem : public cDeverezuMenu {
private:
  cString text;
public:
  // The texts are copied; the link is not shown.
  cDeverezuMenuItem(const char *Date, const char *Title, const char *Link, const char *Description);
  virtual void Display(void);
  virtual eOSState ProcessKey(eKeys Key);
  };
