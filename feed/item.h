// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// One parsed feed item and the owning list of items.
#pragma once

#include <vdr/tools.h>

class cItem : public cListObject {
private:
  // Each text is held in a block sized to its content or in small; the limits below are
  // the fields' rooms, the stored text holds at most room - 1 bytes.
  char *date;
  char *title;
  char *link;
  char *description;
  // Short texts are stored here one after the other instead of in blocks of
  // their own (feeds of many tiny items cost an allocation less per text);
  // space is given back only by Clear.
  enum { SmallRoom = 15 };  // with smallUsed, the item stays within one 80-byte heap chunk
  char small[SmallRoom];
  unsigned char smallUsed;
  bool InSmall(const char *Field) const;
  void Release(char *&Field);
  void Store(char *&Field, const char *Text, size_t n);
  void Set(char *&Field, const char *Raw, size_t Room, bool Strip, const char *LogFormat);
public:
  enum { DateRoom = 2048, TitleRoom = 2048, LinkRoom = 2048, DescriptionRoom = 16384 };
  cItem(void);
  virtual ~cItem();
  void Clear(void);
  void SetDate(const char *Raw);
  void SetTitle(const char *Raw);
  void SetLink(const char *Raw);
  void SetDescription(const char *Raw);
  const char *GetDate(void) const;
  const char *GetTitle(void) const;
  const char *GetLink(void) const;
  const char *GetDescription(void) const;
  };

class cItems : public cList<cItem> {
  };
