// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Feed download and parse: one call transfers the body (feed/transfer.cpp),
// keeps its copy and runs the element-stack machine (feed/xmlmachine.cpp)
// over it.

#include "feed/parser.h"

#include <curl/curl.h>
#include <expat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include "feed/bodyencoding.h"
#include "feed/copyfile.h"
#include "feed/parsebound.h"
#include "feed/xmlmachine.h"
#include "plugin/log.h"
#include <vdr/i18n.h>
#include <vdr/tools.h>

// The one parser the menus use.
cParser Parser;

namespace {

// A list of at least this many items takes memory worth giving back to the
// system once a list of less than half its length replaces it; a typical
// feed's is reused by the next one, and so is a large feed's by its next
// opening.
const int LargeList = 4096;

// The allocator keeps what many small items freed for its own reuse: after
// a large list, a process's resident size would stay at the largest feed's.
// This gives the free pages back when a list of Before items was replaced
// by one of Now items.
void GiveBackAfterLargeList(int Before, int Now)
{
#if defined(__GLIBC__)
  if (Before >= LargeList && Now < Before / 2)
     malloc_trim(0);
#else
  (void)Before;
  (void)Now;
#endif
}

} // namespace

cParser::cParser(void)
{
  buffer = NULL;
  length = 0;
  room = 0;
  transfer = NULL;
  refusal = NULL;
}

cParser::~cParser()
{
  ReleaseBuffer();
}

int cParser::DownloadAndParse(const char *Url)
{
  ResetXmlMachine();
  int before = items.Count();
  items.Clear();
  ReleaseBuffer();

  // On every download rather than once at start: libcurl does the work on
  // the first call only and counts the others. No curl_global_cleanup
  // follows: libcurl stays set up for the life of VDR.
  curl_global_init(CURL_GLOBAL_ALL);
  int result = 0;
  CURL *curl = curl_easy_init();
  char why[CURL_ERROR_SIZE] = "no transfer handle";
  if (!curl || !Transfer(curl, Url, why)) {
     LogError("cParser::DownloadAndParse(): couldn't download the stream");
     LogInfo("cParser::DownloadAndParse(): transfer: %s", why);
     result = -2;
     }
  else if (length > 0) {  // an empty body is an empty feed: no copy, no parse
     if (!WriteCopyFile(buffer, length))
        LogError("cParser::DownloadAndParse(): couldn't write %s", CopyFileName());
     result = ParseBody();
     }

  // The one way out: whatever was set up goes, items stay in the list.
  if (curl)
     curl_easy_cleanup(curl);
  ReleaseBuffer();
  ResetXmlMachine();
  GiveBackAfterLargeList(before, items.Count());
  return result;
}

int cParser::ParseBody(void)
{
  bool bom;
  std::string declared = DeclaredEncoding(buffer, length, bom);
  if (!declared.empty() && MislabelledUtf8(declared, buffer, length)) {
     LogInfo("cParser::DownloadAndParse(): declared %s, but UTF-8: read as UTF-8", declared.c_str());
     return ParseAs("UTF-8", true);
     }
  bool undeclared = declared.empty() && NeedsFallback(buffer, length, bom);
  int result = ParseAs(NULL, !undeclared);
  // a document a bound stopped is not read again
  if (result != -3 || !undeclared || ParseStoppedByBound())
     return result;
  // what the failed attempt built goes
  items.Clear();
  ResetXmlMachine();
  const char *fallback = FallbackEncoding(I18nLocale(I18nCurrentLanguage()));
  LogInfo("cParser::DownloadAndParse(): no encoding declared and not UTF-8: read as %s", fallback);
  return ParseAs(fallback, true);
}

int cParser::ParseAs(const char *Encoding, bool Final)
{
  XML_Parser xml = XML_ParserCreate(Encoding);
  if (!xml) {
     LogError("cParser::DownloadAndParse(): couldn't allocate memory for parser");
     return -1;
     }
  bool parsed = Parse(xml, Final);
  XML_ParserFree(xml);
  return parsed ? 0 : -3;
}
