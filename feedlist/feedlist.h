// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed list: the entries of "deverezu.conf", one named feed URL a line.
#pragma once

#include <vdr/config.h>
#include <vdr/tools.h>

class cDeverezuItem : public cListObject {
private:
  char *name;  // only used to reject a line without a name
  char *url;
public:
  cDeverezuItem(void);
  virtual ~cDeverezuItem();
  // "name: url"; false when the line is not an entry.
  bool Parse(const char *s);
  const char *Url(void) { return url; }
  };

class cDeverezuItems : public cConfig<cDeverezuItem> {
public:
  // True when every line of the file was read without error; a directory
  // is reported as a file that can't be opened.
  virtual bool Load(const char *FileName);
  // Why a Load of FileName that returned false read no complete list:
  // "missing", "a directory", "unreadable (<the system's error text>)" or,
  // when the file opens, "a bad line" (the host's own error line has its
  // number). Looks at the file as it is now.
  static cString Fault(const char *FileName);
  };

extern cDeverezuItems DeverezuItems;
