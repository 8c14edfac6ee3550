// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "baseline.h"

#include <curl/curl.h>
#include <expat.h>
#include <iconv.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {
namespace {

struct Body {
  char *data = nullptr;
  size_t length = 0;
  size_t room = 0;
  };

// Grows the block by doubling, so the baseline pays a few reallocations
// and no more, whatever the heap's state.
size_t Write(void *Ptr, size_t Size, size_t Count, void *User)
{
  Body *b = static_cast<Body *>(User);
  size_t n = Size * Count;
  if (b->length + n + 1 > b->room) {
     size_t room = b->room ? b->room * 2 : 65536;
     while (room < b->length + n + 1)
           room *= 2;
     char *p = static_cast<char *>(realloc(b->data, room));
     if (!p)
        return 0;
     b->data = p;
     b->room = room;
     }
  memcpy(b->data + b->length, Ptr, n);
  b->length += n;
  b->data[b->length] = 0;
  return n;
}

struct Collect {
  std::string text;  // character data of the element being read
  BaselineResult *result;
  };

void XMLCALL Start(void *User, const XML_Char *, const XML_Char **)
{
  static_cast<Collect *>(User)->text.clear();
}

void XMLCALL End(void *User, const XML_Char *)
{
  Collect *c = static_cast<Collect *>(User);
  c->result->elements++;
  c->result->textBytes += c->text.size();
  c->text.clear();
}

void XMLCALL Data(void *User, const XML_Char *S, int Len)
{
  static_cast<Collect *>(User)->text.append(S, static_cast<size_t>(Len));
}

// GBK for Expat, as a reader of such feeds needs it at the least: a table of
// every two-byte character, built once with iconv, looked up per character.
class GbkTable {
public:
  GbkTable(void) : chars(65536, -1)
  {
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
       return;
    for (int lead = 0x81; lead <= 0xFE; lead++)
        for (int trail = 0x40; trail <= 0xFE; trail++) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[4];
            char *ip = in, *op = reinterpret_cast<char *>(out);
            size_t il = sizeof in, ol = sizeof out;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 && ol == 0)
               chars[static_cast<size_t>(lead << 8 | trail)] =
                   out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
    iconv_close(cd);
  }
  int At(const char *S) const
  {
    return chars[static_cast<size_t>(static_cast<unsigned char>(S[0]) << 8 | static_cast<unsigned char>(S[1]))];
  }
private:
  std::vector<int> chars;  // the character of lead << 8 | trail, or -1
  };

int XMLCALL ConvertGbk(void *Data, const char *S)
{
  return static_cast<const GbkTable *>(Data)->At(S);
}

int XMLCALL UnknownEncoding(void *, const XML_Char *Name, XML_Encoding *Info)
{
  if (strcasecmp(Name, "GBK") != 0)
     return XML_STATUS_ERROR;
  static const GbkTable table;
  for (int b = 0; b < 256; b++)
      Info->map[b] = b < 0x80 ? b : b >= 0x81 && b <= 0xFE ? -2 : -1;
  Info->data = const_cast<GbkTable *>(&table);
  Info->convert = ConvertGbk;
  Info->release = nullptr;
  return XML_STATUS_OK;
}

} // namespace

BaselineResult Baseline(const char *Url)
{
  BaselineResult r;
  Body body;
  CURL *curl = curl_easy_init();
  if (!curl)
     return r;
  curl_easy_setopt(curl, CURLOPT_URL, Url);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK && body.data) {
     r.bodyBytes = body.length;
     XML_Parser p = XML_ParserCreate(nullptr);
     if (p) {
        Collect c{std::string(), &r};
        XML_SetUserData(p, &c);
        XML_SetElementHandler(p, Start, End);
        XML_SetCharacterDataHandler(p, Data);
        XML_SetUnknownEncodingHandler(p, UnknownEncoding, nullptr);
        r.ok = XML_Parse(p, body.data, static_cast<int>(body.length), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        }
     }
  free(body.data);
  return r;
}

} // namespace bench
