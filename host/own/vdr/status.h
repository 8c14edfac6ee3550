// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: status notifications to the host's status monitors.
#pragma once

#include "tools.h"

class cStatus : public cListObject {
public:
  // Tells the monitors what the text area shows; a null text with Scroll set
  // means the text area was scrolled.
  static void MsgOsdTextItem(const char *Text, bool Scroll = false);
  };
