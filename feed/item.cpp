// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// One parsed feed item: every text is cleaned (text/clean.h) and converted
// to the system character set when it is set.
#include "feed/item.h"

#include <stdint.h>

#include "feed/debugbudget.h"
#include "text/clean.h"
#include "host/log.h"

namespace {

// A field without a block reads as the empty text.
inline const char *OrEmpty(const char *Field)
{
  return Field ? Field : "";
}

} // namespace

cItem::cItem(void)
: date(NULL)
, title(NULL)
, link(NULL)
, description(NULL)
, smallUsed(0)
, listed(0)
{
}

// The helpers below are inline: the plugin is built position-independent,
// where the compiler never inlines a function of external linkage (it may
// be replaced at load time), and a feed of tiny items calls them per text.
inline bool cItem::InSmall(const char *Field) const
{
  uintptr_t f = uintptr_t(Field);
  return f >= uintptr_t(small) && f < uintptr_t(small + SmallRoom);
}

inline void cItem::Release(char *&Field)
{
  if (!InSmall(Field))
     free(Field);
  Field = NULL;
}

// Stores Text (length n) in small if it still has room, else in a block
// sized to it. Text already fits the field's room. CleanText may hand back
// the raw text itself, which may be this very field (SetTitle(GetTitle())),
// so the old place goes only after the copy.
inline void cItem::Store(char *&Field, const char *Text, size_t n)
{
  char *block = NULL;
  if (n) {
     if (n + 1 <= size_t(SmallRoom - smallUsed)) {
        block = small + smallUsed;
        smallUsed = (unsigned char)(smallUsed + n + 1);
        }
     else
        block = (char *)malloc(n + 1);
     }
  // The whole text fits and holds only whole characters, so a plain copy is
  // what Utf8Strn0Cpy would give, in any system character set.
  if (block) {
     memcpy(block, Text, n);
     block[n] = 0;
     }
  Release(Field);
  Field = block;
}

cItem::~cItem()
{
  Clear();
}

void cItem::Clear(void)
{
  Release(date);
  Release(title);
  Release(link);
  Release(description);
  smallUsed = 0;
  listed = 0;
}

// Every setter: clean, log at debug level with its own format, store.
// Returns the bytes stored, in Lead those of the list marker the text
// starts with. Inlined into SetField: a feed of tiny items sets millions
// of texts.
__attribute__((always_inline)) inline size_t cItem::Set(char *&Field, const char *Raw, size_t Room, int Kind, bool Cut, const char *LogFormat, size_t &Lead)
{
  size_t n;
  const char *text = CleanText(Raw, Room, eTextKind(Kind), Cut, n, Lead);
  if (DebugLineDue(n))
     dsyslog(LogFormat, text);
  Store(Field, text, n);
  return n;
}

void cItem::SetDate(const char *Raw)
{
  SetField(fDate, Raw, false);
}

void cItem::SetTitle(const char *Raw)
{
  SetField(fTitle, Raw, false);
}

void cItem::SetLink(const char *Raw)
{
  SetField(fLink, Raw, false);
}

void cItem::SetDescription(const char *Raw)
{
  SetField(fDescription, Raw, false);
}

size_t cItem::SetField(eField Field, const char *Raw, bool Cut)
{
  size_t lead;
  switch (Field) {
    case fDate:  return Set(date, Raw, DateRoom, tkPlain, Cut, DEVEREZU_LOG_PREFIX "cItem::SetDate(): Date: '%s'", lead);
    case fTitle: return Set(title, Raw, TitleRoom, tkLine, Cut, DEVEREZU_LOG_PREFIX "cItem::SetTitle(): '%s'", lead);
    case fLink:  return Set(link, Raw, LinkRoom, tkPlain, Cut, DEVEREZU_LOG_PREFIX "cItem::SetLink(): '%s'", lead);
    case fDescription: {
         size_t n = Set(description, Raw, DescriptionRoom, tkText, Cut, DEVEREZU_LOG_PREFIX "cItem::SetDescription nach striphtml:= '%s'", lead);
         listed = lead > 0;
         return n;
         }
    }
  return 0;
}

bool cItem::TitleFromDescription(void)
{
  if (*GetTitle())
     return true;
  if (!*GetDescription())
     return false;
  size_t n;
  const char *description = GetDescription();
  if (listed)
     description = PastMarker(description);
  const char *text = TitleFromText(description, TitleRoom, n);
  Store(title, text, n);
  return n > 0;
}

const char *cItem::GetDate(void) const
{
  return OrEmpty(date);
}

const char *cItem::GetTitle(void) const
{
  return OrEmpty(title);
}

const char *cItem::GetLink(void) const
{
  return OrEmpty(link);
}

const char *cItem::GetDescription(void) const
{
  return OrEmpty(description);
}
