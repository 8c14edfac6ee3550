// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The item list: the titles of the first listed feed.
#pragma once

#include "menus/menu.h"

class cDeverezuItemsMenu : public cDeverezuMenu {
public:
  // Downloads and parses the feed of the first feed list entry; the
  // loading notice is in the status line meanwhile and gone afterwards.
  cDeverezuItemsMenu(void);
  virtual eOSState ProcessKey(eKeys Key);
  // Opens the page of the current row's item; continue without rows.
  eOSState ShowDetails(void);
  };
