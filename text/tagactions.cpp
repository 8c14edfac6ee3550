// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The table of tag names that do more than vanish. A name is looked up as
// one number: its bytes, lower case, in the order they stand.
#include "text/tagactions.h"

#include <stdint.h>

namespace {

// Names of up to eight letters as numbers; the two longer ones below.
constexpr uint64_t Key(const char *Name)
{
  uint64_t k = 0;
  for (int i = 0; Name[i]; i++)
      k = TagKeyStep(k, Name[i]);
  return k;
}

struct tTagRow {
  uint64_t key;
  eTagAction action;
};

constexpr tTagRow TagRows[] = {
  { Key("p"), taBlock },
  { Key("br"), taBreak }, { Key("dd"), taBlock }, { Key("dl"), taBlock }, { Key("dt"), taBlock },
  { Key("h1"), taBlock }, { Key("h2"), taBlock }, { Key("h3"), taBlock }, { Key("h4"), taBlock },
  { Key("h5"), taBlock }, { Key("h6"), taBlock }, { Key("hr"), taBlock }, { Key("li"), taBlock },
  { Key("ol"), taBlock }, { Key("td"), taSpace }, { Key("th"), taSpace }, { Key("tr"), taBlock },
  { Key("ul"), taBlock },
  { Key("div"), taBlock }, { Key("nav"), taBlock }, { Key("pre"), taPre },
  { Key("form"), taBlock }, { Key("main"), taBlock },
  { Key("aside"), taBlock }, { Key("style"), taDrop }, { Key("table"), taBlock }, { Key("tbody"), taBlock },
  { Key("tfoot"), taBlock }, { Key("thead"), taBlock },
  { Key("center"), taBlock }, { Key("figure"), taBlock }, { Key("footer"), taBlock }, { Key("header"), taBlock },
  { Key("script"), taDrop },
  { Key("address"), taBlock }, { Key("article"), taBlock }, { Key("caption"), taBlock }, { Key("details"), taBlock },
  { Key("section"), taBlock }, { Key("summary"), taBlock },
  { Key("fieldset"), taBlock },
  };

constexpr size_t TagRowCount = sizeof(TagRows) / sizeof(TagRows[0]);

// The rows by hash of their keys, a hash under which no two rows share a
// slot: a name is one look at one slot, a slot holds its row's key and
// action (key 0 when empty; no name has that key).
enum { Slots = 128 };

constexpr unsigned Slot(uint64_t Key)
{
  return unsigned((Key * 0x9E3779B97F4A7F5Full) >> 57);
}

struct tSlots {
  tTagRow slot[Slots];
  bool shared;           // two rows fell on one slot
  constexpr tSlots(void)
  : slot()
  , shared(false)
  {
    for (unsigned s = 0; s < Slots; s++)
        slot[s] = tTagRow{ 0, taVanish };
    for (size_t i = 0; i < TagRowCount; i++) {
        tTagRow &s = slot[Slot(TagRows[i].key)];
        if (s.key)
           shared = true;
        s = TagRows[i];
        }
  }
};
constexpr tSlots TagSlots;
static_assert(!TagSlots.shared, "tag rows must not share a slot: choose another multiplier");

// Whether the N bytes at Name are Long (ten letters) in any case.
bool IsLongName(const char *Name, const char *Long)
{
  for (int i = 0; i < 10; i++) {
      if (TagLower(Name[i]) != Long[i])
         return false;
      }
  return true;
}

}  // namespace

eTagAction TagAction(const char *Name, size_t N, uint64_t Key)
{
  if (N == 10)
     return IsLongName(Name, "blockquote") || IsLongName(Name, "figcaption") ? taBlock : taVanish;
  if (N == 0 || N > 8)
     return taVanish;
  const tTagRow &row = TagSlots.slot[Slot(Key)];
  return row.key == Key ? row.action : taVanish;
}
