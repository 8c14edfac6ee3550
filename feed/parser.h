// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Feed download and parse: fetches one RSS document over HTTP and builds the
// list of its items.
#pragma once

#include <curl/curl.h>
#include <expat.h>
#include <stddef.h>
#include "feed/copyfile.h"
#include "feed/item.h"

class cParser {
private:
  char *buffer;          // the HTTP body so far; a zero byte follows the data
  unsigned int length;
  unsigned int room;     // bytes allocated for buffer
  CURL *transfer;        // the running transfer, while Transfer runs; else null
  const char *refusal;   // why WriteMemoryCallback refused the body, or null
  void ReleaseBuffer(void);
  // The body buffer's first size: all of a declared length within the limit
  // (so such a body needs no reallocation), else a fixed first room.
  size_t FirstRoom(void) const;
  // Sets the options and performs the transfer into buffer; true on success.
  // On failure Why (CURL_ERROR_SIZE bytes) says why, in libcurl's words or,
  // where the body was refused, in ours.
  bool Transfer(CURL *Curl, const char *Url, char *Why);
  // Parses the body into items, once: as it declares, as UTF-8 where a
  // Latin declaration hides UTF-8, and in the viewer's fallback encoding
  // where it declares none and isn't UTF-8. Parsed, NoXmlParser or NotParsed.
  int ParseBody(void);
  // One parse of the whole body in Encoding (null: as the body says), as
  // ParseBody returns; a parse error logged.
  int ParseAs(const char *Encoding);
  // Runs the element-stack machine over the whole body; false, logged, on
  // a parse error.
  bool Parse(XML_Parser Xml);
  friend size_t WriteMemoryCallback(void *Contents, size_t Size, size_t Nmemb, void *UserP);
public:
  cItems items;          // the items of the last parse, in document order
  cParser(void);
  ~cParser();
  // What DownloadAndParse returns.
  enum {
    Parsed = 0,          // the items are in the list
    NoXmlParser = -1,    // no XML parser could be created
    NotDownloaded = -2,  // the transfer failed
    NotParsed = -3,      // the document cannot be parsed (items before the error stay)
    };
  int DownloadAndParse(const char *Url);
  };

extern cParser Parser;
