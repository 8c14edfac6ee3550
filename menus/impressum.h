// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The legal notice page, opened with the blue key from the item list and the
// item page.
#pragma once

#include <vdr/menu.h>

extern const char *Impressum;

class cDeverezuImpressumMenu : public cMenuText {
public:
  cDeverezuImpressumMenu(void);
  virtual ~cDeverezuImpressumMenu();
  };
