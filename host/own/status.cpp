// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's status monitor: records what the text area was told.
#include "vdr/status.h"
#include "hoststate.h"

void cStatus::MsgOsdTextItem(const char *Text, bool Scroll)
{
  hoststate::TextItemNotes().push_back(hoststate::TextItemNote{Text != NULL, Text ? Text : "", Scroll});
}
