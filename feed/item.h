// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// One parsed feed item and the owning list of items.
#pragma once

#include <vdr/tools.h>

#include "text/clean.h"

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
  enum { SmallRoom = 15 };  // with smallUsed and listed, the item stays within one 80-byte heap chunk
  char small[SmallRoom];
  unsigned char smallUsed : 7;
  unsigned char listed : 1;  // the description starts with a list marker

  bool InSmall(const char *Field) const;
  void Release(char *&Field);
  void Store(char *&Field, const char *Text, size_t n);
  size_t Set(char *&Field, const char *Raw, size_t Room, int Kind, bool Cut, const char *LogFormat, size_t &Lead);
public:
  enum { DateRoom = 2048, TitleRoom = 2048, LinkRoom = 2048, DescriptionRoom = MaxFieldRoom };
  enum eField { fDate, fTitle, fLink, fDescription };
  cItem(void);
  virtual ~cItem();
  void Clear(void);
  void SetDate(const char *Raw);
  void SetTitle(const char *Raw);
  void SetLink(const char *Raw);
  void SetDescription(const char *Raw);
  /// The parser's entry: stores Raw in Field as that field's setter does.
  /// Cut says the raw text was cut short at the parser's collection limit;
  /// a stored title or description then ends with the cut mark ("…", or
  /// "..." where the system character set lacks it). Returns the bytes
  /// stored.
  size_t SetField(eField Field, const char *Raw, bool Cut);
  /// At the item's end: an item with an empty title but a description takes
  /// the start of the description as its title: its first line without a
  /// list marker it starts with, and past
  /// 100 characters cut at the last space within them (else at 100) with
  /// the cut mark. Returns whether the item has a title (and so is listed).
  bool TitleFromDescription(void);
  const char *GetDate(void) const;
  const char *GetTitle(void) const;
  const char *GetLink(void) const;
  const char *GetDescription(void) const;
  };

class cItems : public cList<cItem> {
  };
