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
  { Key("p"), taParagraph },
  { Key("br"), taBreak }, { Key("dd"), taLine }, { Key("dl"), taParagraph }, { Key("dt"), taLine },
  { Key("h1"), taParagraph }, { Key("h2"), taParagraph }, { Key("h3"), taParagraph }, { Key("h4"), taParagraph },
  { Key("h5"), taParagraph }, { Key("h6"), taParagraph }, { Key("hr"), taParagraph }, { Key("li"), taItem },
  { Key("ol"), taList }, { Key("td"), taSpace }, { Key("th"), taSpace }, { Key("tr"), taLine },
  { Key("ul"), taList },
  { Key("div"), taLine }, { Key("nav"), taLine }, { Key("pre"), taPre },
  { Key("form"), taLine }, { Key("main"), taLine },
  { Key("aside"), taLine }, { Key("style"), taDrop }, { Key("table"), taParagraph }, { Key("tbody"), taLine },
  { Key("tfoot"), taLine }, { Key("thead"), taLine },
  { Key("center"), taLine }, { Key("figure"), taParagraph }, { Key("footer"), taLine }, { Key("header"), taLine },
  { Key("script"), taDrop },
  { Key("address"), taLine }, { Key("article"), taLine }, { Key("caption"), taLine }, { Key("details"), taLine },
  { Key("section"), taLine }, { Key("summary"), taLine },
  { Key("fieldset"), taLine },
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
     return IsLongName(Name, "blockquote") ? taParagraph : IsLongName(Name, "figcaption") ? taLine : taVanish;
  if (N == 0 || N > 8)
     return taVanish;
  const tTagRow &row = TagSlots.slot[Slot(Key)];
  return row.key == Key ? row.action : taVanish;
}

bool IsVoidElement(const char *Name, size_t N)
{
  static const char *const Void[] = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                      "param", "source", "track", "wbr" };
  for (const char *v : Void) {
      size_t i = 0;
      while (i < N && v[i] && TagLower(Name[i]) == v[i])
            i++;
      if (i == N && !v[i])
         return true;
      }
  return false;
}
