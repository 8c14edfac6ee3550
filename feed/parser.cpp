// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Feed download and parse: libcurl fetches the body into memory, Expat runs
// the element-stack machine below over it.

#include "feed/parser.h"

#include <curl/curl.h>
#include <expat.h>
#include <strings.h>
#include <vector>
#include "feed/copyfile.h"
#include "feed/expatline.h"
#include <vdr/tools.h>
#include "text/tools.h"

namespace {

const unsigned int MaxBodyLength = 1048576;  // 1 MiB per transfer
const unsigned int MaxDataLength = 16383;    // bytes of text collected per field
const unsigned int InitialBodyRoom = 65536;  // the body buffer's first size

// One open element, as the handlers need it: whether its name begins with
// "item" or "channel" (the end of a child files its text by that). The
// ending element's own name comes with Expat's end call, so one byte per
// level is all deep documents cost here.
enum eNodeKind : unsigned char { nkOther, nkItem, nkChannel };

// Kept between calls up to this many levels, so ordinary feeds don't grow
// the stack again on every parse; a deep one gives its memory back.
const size_t KeptNodeCapacity = 4096;

// The parse's state. Expat's callbacks get no user data (the handlers are
// the design's plain C callbacks), so it is module-level, one parse at a
// time, under the names the design gives it: nodestack, data_string, item,
// depth (and Parser below).
std::vector<eNodeKind> nodestack;
char data_string[MaxDataLength + 1];
unsigned int data_length = 0;  // kept so appending a piece needs no strlen
cItem *item = NULL;            // the item being built
bool item_listed = false;      // item is owned by Parser.items
// Counted at each element start and end as the design names it; nothing in
// the plugin reads it (the parent's kind on nodestack decides everything).
int depth = 0;

void ClearData(void)
{
  data_string[0] = 0;
  data_length = 0;
}

// An item that never made it into the list belongs to us until it is replaced
// or the parse ends; a listed one belongs to the list.
void DropItem(void)
{
  if (item && !item_listed)
     delete item;
  item = NULL;
  item_listed = false;
}

// strncmp for the first n bytes, inline: called for every element end, with
// short keywords, where the library call costs more than the compare. The
// name's terminator never equals a keyword byte, so reading stops there.
inline bool BeginsWith(const char *Name, const char *Keyword, size_t n)
{
  for (size_t i = 0; i < n; i++) {
      if (Name[i] != Keyword[i])
         return false;
      }
  return true;
}

// The field elements, matched by prefix in this order: inside an item the
// collected text goes to its setter, directly inside the channel it is only
// logged.
struct tField {
  const char *keyword;
  size_t n;
  void (cItem::*set)(const char *);
  const char *channelLog;
};
const tField Fields[] = {
  { "title",           5,  &cItem::SetTitle,       "Deverezu: cParser::EndHandler(): Deverezu title '%s'" },
  { "link",            4,  &cItem::SetLink,        "Deverezu: cParser::EndHandler(): Deverezu link '%s'" },
  { "pubDate",         7,  &cItem::SetDate,        "Deverezu: cParser::EndHandler(): Deverezu date '%s'" },
  { "description",     11, &cItem::SetDescription, "Deverezu: cParser::EndHandler(): Deverezu description '%s'" },
  { "content:encoded", 15, &cItem::SetDescription, "Deverezu: cParser::EndHandler(): Deverezu content '%s'" },
  };

void XMLCALL StartHandler(void *UserData, const XML_Char *Name, const XML_Char **Attributes)
{
  (void)UserData;
  (void)Attributes;
  bool isItem = BeginsWith(Name, "item", 4);
  nodestack.push_back(isItem ? nkItem : BeginsWith(Name, "channel", 7) ? nkChannel : nkOther);
  if (isItem) {
     DropItem();
     item = new cItem;
     item->Clear();
     }
  depth++;
}

void XMLCALL EndHandler(void *UserData, const XML_Char *Name)
{
  (void)UserData;
  if (nodestack.size() <= 1) {
     // the outermost element ends: nothing to file it under
     if (!nodestack.empty())
        nodestack.pop_back();
     return;
     }
  nodestack.pop_back();
  eNodeKind parent = nodestack.back();
  depth--;
  bool inItem = parent == nkItem;
  bool inChannel = parent == nkChannel;
  if (BeginsWith(Name, "item", 4)) {
     if (item && !item_listed && *item->GetTitle()) {
        Parser.items.Add(item);
        item_listed = true;
        }
     }
  else {
     for (const tField &f : Fields) {
         if (BeginsWith(Name, f.keyword, f.n)) {
            if (inItem && item)
               (item->*f.set)(data_string);
            else if (inChannel)
               dsyslog(f.channelLog, data_string);
            break;
            }
         }
     }
  ClearData();
}

void XMLCALL DataHandler(void *UserData, const XML_Char *Data, int Length)
{
  (void)UserData;
  // A piece that doesn't fit is dropped whole; later ones that fit still go in.
  if (Length <= 0 || (unsigned int)Length > MaxDataLength - data_length)
     return;
  memcpy(data_string + data_length, Data, Length);
  data_length += Length;
  data_string[data_length] = 0;
}

// ISO-8859-15 differs from ISO-8859-1 in eight places.
const struct { unsigned char byte; int code; } Latin9Differences[] = {
  { 0xA4, 0x20AC }, { 0xA6, 0x0160 }, { 0xA8, 0x0161 }, { 0xB4, 0x017D },
  { 0xB8, 0x017E }, { 0xBC, 0x0152 }, { 0xBD, 0x0153 }, { 0xBE, 0x0178 },
  };

int XMLCALL UnknownEncodingHandler(void *EncodingHandlerData, const XML_Char *Name, XML_Encoding *Info)
{
  (void)EncodingHandlerData;
  if (strcasecmp(Name, "iso-8859-15") != 0)
     return XML_STATUS_ERROR;
  for (int i = 0; i < 256; i++)
      Info->map[i] = i;
  for (const auto &d : Latin9Differences)
      Info->map[d.byte] = d.code;
  Info->data = NULL;
  Info->convert = NULL;
  Info->release = NULL;
  return XML_STATUS_OK;
}

} // namespace

// The one parser the menus use; module-level, as the design names it.
cParser Parser;

// Takes the next piece of the body. Refusing a piece (returning less than its
// size) makes libcurl fail the transfer; the buffer is released at once, so a
// body past the limit never stays in memory.
size_t WriteMemoryCallback(void *Contents, size_t Size, size_t Nmemb, void *UserP)
{
  cParser *p = (cParser *)UserP;
  if (Size && Nmemb > (size_t)MaxBodyLength / Size) {
     p->ReleaseBuffer();
     return 0;
     }
  size_t n = Size * Nmemb;
  if (n > MaxBodyLength - p->length) {
     p->ReleaseBuffer();
     return 0;
     }
  // The room grows by doubling, so a body costs a few reallocations instead
  // of one per piece; it never exceeds the limit and its terminator.
  size_t need = p->length + n + 1;
  if (need > p->room) {
     size_t room = p->room ? size_t(p->room) * 2 : p->FirstRoom();
     if (room > size_t(MaxBodyLength) + 1)
        room = size_t(MaxBodyLength) + 1;
     if (room < need)
        room = need;
     char *grown = (char *)myrealloc(p->buffer, (unsigned int)room);
     if (!grown) {
        p->ReleaseBuffer();
        return 0;
        }
     p->buffer = grown;
     p->room = (unsigned int)room;
     }
  memcpy(p->buffer + p->length, Contents, n);
  p->length += (unsigned int)n;
  p->buffer[p->length] = 0;
  return n;
}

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

void cParser::ReleaseBuffer(void)
{
  free(buffer);
  buffer = NULL;
  length = 0;
  room = 0;
}

size_t cParser::FirstRoom(void) const
{
  curl_off_t declared = -1;
  if (transfer && curl_easy_getinfo(transfer, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
      declared > 0 && declared <= (curl_off_t)MaxBodyLength)
     return size_t(declared) + 1;
  return InitialBodyRoom;
}

bool cParser::Transfer(CURL *Curl, const char *Url)
{
  curl_easy_setopt(Curl, CURLOPT_URL, Url);
  curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
  curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE, (long)MaxBodyLength);
  curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(Curl, CURLOPT_WRITEDATA, (void *)this);
  curl_easy_setopt(Curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  // Moved feeds are common; an error page is a failed transfer, not a feed.
  curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_FAILONERROR, 1L);
  transfer = Curl;
  CURLcode done = curl_easy_perform(Curl);
  transfer = NULL;
  return done == CURLE_OK;
}

bool cParser::Parse(XML_Parser Xml)
{
  XML_SetElementHandler(Xml, StartHandler, EndHandler);
  XML_SetCharacterDataHandler(Xml, DataHandler);
  XML_SetUnknownEncodingHandler(Xml, UnknownEncodingHandler, NULL);
  if (XML_Parse(Xml, buffer, (int)length, 1) != XML_STATUS_ERROR)
     return true;
  esyslog("Deverezu: cParser::DownloadAndParse(): Parse error at line %ld:\n%s\n",
          (long)expatline(Xml), XML_ErrorString(XML_GetErrorCode(Xml)));
  return false;
}

int cParser::DownloadAndParse(const char *Url)
{
  DropItem();
  items.Clear();
  depth = 0;
  nodestack.clear();
  ClearData();
  ReleaseBuffer();

  curl_global_init(CURL_GLOBAL_ALL);
  int result = 0;
  XML_Parser xml = NULL;
  CURL *curl = curl_easy_init();
  if (!curl || !Transfer(curl, Url)) {
     esyslog("Deverezu: cParser::DownloadAndParse(): couldn't download the stream");
     result = -2;
     }
  else if (length > 0) {  // an empty body is an empty feed: no copy, no parse
     if (!WriteCopyFile(buffer, length))
        esyslog("Deverezu: cParser::DownloadAndParse(): couldn't write %s", CopyFileName());
     xml = XML_ParserCreate(NULL);
     if (!xml) {
        esyslog("Deverezu: cParser::DownloadAndParse(): couldn't allocate memory for parser");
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
  DropItem();
  nodestack.clear();
  if (nodestack.capacity() > KeptNodeCapacity) {
     nodestack.shrink_to_fit();
     nodestack.reserve(KeptNodeCapacity);
     }
  return result;
}
