// Our host layer's status monitor: records what the text area was told.
#include "vdr/status.h"
#include "hoststate.h"

void cStatus::MsgOsdTextItem(const char *Text, bool Scroll)
{
  hoststate::TextItemNotes().push_back(hoststate::TextItemNote{Text != NULL, Text ? Text : "", Scroll});
}
