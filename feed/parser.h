// Feed download and parse: fetches one RSS document over HTTP and builds the
// list of its items.
#pragma once

#include "feed/item.h"

class cParser {
private:
  char *buffer;          // the HTTP body so far; a zero byte follows the data
  unsigned int length;
  void ReleaseBuffer(void);
public:
  cItems items;          // the items of the last parse, in document order
  cParser(void);
  ~cParser();
  // 0 on success, -1 when no XML parser can be created, -2 when the transfer
  // fails, -3 when the document cannot be parsed.
  int DownloadAndParse(const char *Url);
  };

extern cParser Parser;
