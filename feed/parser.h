// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Feed download and parse: fetches one RSS document over HTTP and builds the
// list of its items.
#pragma once

#include <stddef.h>
#include "feed/copyfile.h"
#include "feed/item.h"

class cParser {
private:
  char *buffer;          // the HTTP body so far; a zero byte follows the data
  unsigned int length;
  unsigned int room;     // bytes allocated for buffer
  void ReleaseBuffer(void);
  friend size_t WriteMemoryCallback(void *Contents, size_t Size, size_t Nmemb, void *UserP);
public:
  cItems items;          // the items of the last parse, in document order
  cParser(void);
  ~cParser();
  // 0 on success, -1 when no XML parser can be created, -2 when the transfer
  // fails, -3 when the document cannot be parsed.
  int DownloadAndParse(const char *Url);
  };

extern cParser Parser;
