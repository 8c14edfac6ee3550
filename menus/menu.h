// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What the item list and the item page share: the blue key names and opens
// the legal notice.
#pragma once

#include <vdr/osdbase.h>

class cDeverezuMenu : public cOsdMenu {
protected:
  cDeverezuMenu(const char *Title);
  // The help line: the notice on the blue key, the other keys empty.
  void SetNoticeHelp(void);
  // The host menu's answer to Key; where it has none, Blue opens the
  // notice. A held Blue carries the repeat flag and opens nothing.
  virtual eOSState ProcessKey(eKeys Key);
  };
