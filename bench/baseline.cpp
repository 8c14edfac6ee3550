// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "baseline.h"

#include <curl/curl.h>
#include <expat.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {
namespace {

struct Body {
  char *data = nullptr;
  size_t length = 0;
  size_t room = 0;
};

// Grows the block by doubling, so the baseline pays a few reallocations
// and no more, whatever the heap's state.
size_t Write(void *Ptr, size_t Size, size_t Count, void *User) {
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

void XMLCALL Start(void *User, const XML_Char *, const XML_Char **) {
  static_cast<Collect *>(User)->text.clear();
}

void XMLCALL End(void *User, const XML_Char *) {
  Collect *c = static_cast<Collect *>(User);
  c->result->elements++;
  c->result->textBytes += c->text.size();
  c->text.clear();
}

void XMLCALL Data(void *User, const XML_Char *S, int Len) {
  static_cast<Collect *>(User)->text.append(S, static_cast<size_t>(Len));
}

}  // namespace

BaselineResult Baseline(const char *Url) {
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
      r.ok = XML_Parse(p, body.data, static_cast<int>(body.length), 1) == XML_STATUS_OK;
      XML_ParserFree(p);
    }
  }
  free(body.data);
  return r;
}

}  // namespace bench
