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
#include "feed/debugbudget.h"
#include "feed/parsebound.h"
#include "feed/xmlmachine.h"
#include "host/log.h"
#include <vdr/i18n.h>
#include <vdr/tools.h>

// The one parser the menus use.
cParser Parser;

namespace {

// What a parse held at its peak, roughly: its items, the bytes their texts
// store and the elements open at once (Expat's few hundred bytes each).
size_t Weight(const tParseCost &Cost)
{
  return size_t(Cost.items) * 128 + Cost.storedBytes + size_t(Cost.openElements) * 256;
}

// A parse that held at least this much took memory worth giving back to
// the system once less than half of it is still held; a typical feed's is
// reused by the next one, and so is a large feed's by its next opening.
const size_t LargeParse = 4096 * 128;

// The weight of the list the last parse left.
size_t listWeight = 0;

// The allocator keeps what many small items, long texts and Expat's open
// elements freed for its own reuse: after a large parse, a process's
// resident size would stay at the largest feed's. This gives the free
// pages back when the larger of the list before (Before) and the parse's
// peak (Peak) was large and the list now (Now) holds less than half of it.
void GiveBackAfterLargeParse(size_t Before, size_t Peak, size_t Now)
{
  size_t most = Before > Peak ? Before : Peak;
#if defined(__GLIBC__)
  if (most >= LargeParse && Now < most / 2)
     malloc_trim(0);
#else
  (void)most;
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
  size_t before = listWeight;
  items.Clear();
  ReleaseBuffer();
  tParseCost cost = {};

  // On every download rather than once at start: libcurl does the work on
  // the first call only and counts the others. No curl_global_cleanup
  // follows: libcurl stays set up for the life of VDR.
  curl_global_init(CURL_GLOBAL_ALL);
  int result = Parsed;
  CURL *curl = curl_easy_init();
  char why[CURL_ERROR_SIZE] = "no transfer handle";
  if (!curl || !Transfer(curl, Url, why)) {
     LogError("cParser::DownloadAndParse(): couldn't download the stream");
     LogInfo("cParser::DownloadAndParse(): transfer: %s", why);
     result = NotDownloaded;
     }
  else if (length > 0) {  // an empty body is an empty feed: no copy, no parse
     if (!WriteCopyFile(buffer, length))
        LogError("cParser::DownloadAndParse(): couldn't write %s", CopyFileName());
     StartDebugBudget();
     result = ParseBody();
     EndDebugBudget();
     cost = LastParseCost();
     }

  // The one way out: whatever was set up goes, items stay in the list.
  if (curl)
     curl_easy_cleanup(curl);
  ReleaseBuffer();
  ResetXmlMachine();
  // What the list holds now: the parse's items and texts, Expat's open
  // elements gone with it.
  tParseCost kept = cost;
  kept.openElements = 0;
  listWeight = Weight(kept);
  GiveBackAfterLargeParse(before, Weight(cost), listWeight);
  return result;
}

int cParser::ParseBody(void)
{
  bool bom;
  std::string declared = DeclaredEncoding(buffer, length, bom);
  if (!declared.empty() && MislabelledUtf8(declared, buffer, length)) {
     LogInfo("cParser::DownloadAndParse(): declared %s, but UTF-8: read as UTF-8", declared.c_str());
     return ParseAs("UTF-8");
     }
  // A body that declares no encoding and isn't UTF-8 fails as UTF-8 at its
  // first byte that isn't: it is read in the viewer's fallback at once.
  if (declared.empty() && NeedsFallback(buffer, length, bom)) {
     const char *fallback = FallbackEncoding(I18nLocale(I18nCurrentLanguage()));
     LogInfo("cParser::DownloadAndParse(): no encoding declared and not UTF-8: read as %s", fallback);
     return ParseAs(fallback);
     }
  return ParseAs(NULL);
}

int cParser::ParseAs(const char *Encoding)
{
  XML_Parser xml = XML_ParserCreate(Encoding);
  if (!xml) {
     LogError("cParser::DownloadAndParse(): couldn't allocate memory for parser");
     return NoXmlParser;
     }
  bool parsed = Parse(xml);
  XML_ParserFree(xml);
  return parsed ? Parsed : NotParsed;
}
