// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Feed download and parse: one call transfers the body (feed/transfer.cpp),
// keeps its copy and runs the element-stack machine (feed/xmlmachine.cpp)
// over it.

#include "feed/parser.h"

#include <curl/curl.h>
#include <expat.h>
#include "feed/copyfile.h"
#include "feed/xmlmachine.h"
#include "plugin/log.h"
#include <vdr/tools.h>

// The one parser the menus use.
cParser Parser;

cParser::cParser(void)
{
  buffer = NULL;
  length = 0;
  room = 0;
  transfer = NULL;
}

cParser::~cParser()
{
  ReleaseBuffer();
}

int cParser::DownloadAndParse(const char *Url)
{
  ResetXmlMachine();
  items.Clear();
  ReleaseBuffer();

  // On every download rather than once at start: libcurl does the work on
  // the first call only and counts the others. No curl_global_cleanup
  // follows: libcurl stays set up for the life of VDR.
  curl_global_init(CURL_GLOBAL_ALL);
  int result = 0;
  XML_Parser xml = NULL;
  CURL *curl = curl_easy_init();
  if (!curl || !Transfer(curl, Url)) {
     LogError("cParser::DownloadAndParse(): couldn't download the stream");
     result = -2;
     }
  else if (length > 0) {  // an empty body is an empty feed: no copy, no parse
     if (!WriteCopyFile(buffer, length))
        LogError("cParser::DownloadAndParse(): couldn't write %s", CopyFileName());
     xml = XML_ParserCreate(NULL);
     if (!xml) {
        LogError("cParser::DownloadAndParse(): couldn't allocate memory for parser");
        result = -1;
        }
     else if (!Parse(xml))
        result = -3;
     }

  // The one way out: whatever was set up goes, items stay in the list.
  if (xml)
     XML_ParserFree(xml);
  if (curl)
     curl_easy_cleanup(curl);
  ReleaseBuffer();
  ResetXmlMachine();
  return result;
}
