// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What a tag does to the text around it, by its name: the one table of the
// tag names the cleaner knows (TagRows below, LongTagRows for the names of
// more than eight letters); every other name vanishes.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum eTagAction {
  taVanish,     ///< leaves no trace (every name the table lacks)
  taSpace,      ///< a space
  taLine,       ///< a line boundary: at least one line break between the texts around it
  taParagraph,  ///< a paragraph boundary: a blank line between them
  taBreak,      ///< one line break
  taPre,        ///< a paragraph boundary; inside it the text's own spaces and line breaks stay
  taList,       ///< a paragraph boundary; the items inside are counted
  taItem,       ///< a line boundary; its first text gets the list's marker
  taDrop,       ///< the contents up to the end tag go too
  };

/// C in lower case, for the ASCII letters.
constexpr char TagLower(char C)
{
  return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

/// Whether the N bytes at S are the lower-case word Word in any case.
inline bool SameWord(const char *S, size_t N, const char *Word)
{
  size_t i = 0;
  for (; i < N && Word[i]; i++) {
      if (TagLower(S[i]) != Word[i])
         return false;
      }
  return i == N && !Word[i];
}

/// TagLower for every byte value, one look-up on the tag name's path.
struct tLowerBytes {
  unsigned char lower[256];
  constexpr tLowerBytes(void)
  : lower()
  {
    for (int b = 0; b < 256; b++)
        lower[b] = (unsigned char)TagLower(char(b));
  }
  };
inline constexpr tLowerBytes LowerBytes;

/// Key (0 for none yet) with the name's next byte C, in lower case: a name
/// of up to eight bytes is looked up as this number of its bytes.
constexpr uint64_t TagKeyStep(uint64_t Key, char C)
{
  return Key << 8 | LowerBytes.lower[(unsigned char)C];
}

// --- The table ---------------------------------------------------------------------
// The tag names that do more than vanish, looked up as one number: a name's
// bytes, lower case, in the order they stand. In the header, so that the
// cleaner's look-up per tag costs no call.

namespace tagtable {

// Names of up to eight letters as numbers; TagAction reads the two longer
// ones by name.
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

inline constexpr tTagRow TagRows[] = {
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

// The names too long to be a number, read by name.
struct tLongTagRow {
  const char *name;
  eTagAction action;
  };

inline constexpr tLongTagRow LongTagRows[] = {
  { "blockquote", taParagraph }, { "figcaption", taLine },
  };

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
inline constexpr tSlots TagSlots;
static_assert(!TagSlots.shared, "tag rows must not share a slot: choose another multiplier");

} // namespace tagtable

/// The action of the tag named by the N bytes at Name (letter case
/// ignored), Key being what TagKeyStep gives for them.
inline eTagAction TagAction(const char *Name, size_t N, uint64_t Key)
{
  if (N > 8) {
     for (const tagtable::tLongTagRow &r : tagtable::LongTagRows) {
         if (SameWord(Name, N, r.name))
            return r.action;
         }
     return taVanish;
     }
  if (N == 0)
     return taVanish;
  const tagtable::tTagRow &row = tagtable::TagSlots.slot[tagtable::Slot(Key)];
  return row.key == Key ? row.action : taVanish;
}


/// Whether the N bytes at Name (letter case ignored) name a void element
/// (img, br, input, …): one that has no contents and no end tag.
bool IsVoidElement(const char *Name, size_t N);
