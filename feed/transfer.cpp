// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed transfer: libcurl fetches the body into the parser's buffer,
// within the size and time bounds.

#include "feed/parser.h"
#include "feed/transfer.h"

#include <stdio.h>

#include <curl/curl.h>
#include <string.h>
#include "text/tools.h"

namespace {

const unsigned int InitialBodyRoom = 65536;  // the body buffer's first size

// Why a body past the limit is refused.
const char *TooLarge(void)
{
  static char text[64];
  if (!text[0])
     snprintf(text, sizeof(text), "the body is larger than %u bytes", MaxBodyLength);
  return text;
}

} // namespace

// Takes the next piece of the body. Refusing a piece (returning less than its
// size) makes libcurl fail the transfer; the buffer is released at once, so a
// body past the limit never stays in memory.
size_t WriteMemoryCallback(void *Contents, size_t Size, size_t Nmemb, void *UserP)
{
  cParser *p = (cParser *)UserP;
  if ((Size && Nmemb > (size_t)MaxBodyLength / Size) || Size * Nmemb > MaxBodyLength - p->length) {
     p->ReleaseBuffer();
     p->refusal = TooLarge();
     return 0;
     }
  size_t n = Size * Nmemb;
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
        p->refusal = "no memory for the body";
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

bool cParser::Transfer(CURL *Curl, const char *Url, char *Why)
{
  Why[0] = 0;
  refusal = NULL;
  curl_easy_setopt(Curl, CURLOPT_URL, Url);
  curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
  curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE, (long)MaxBodyLength);
  curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Curl, CURLOPT_TIMEOUT, MaxTransferSeconds);
  curl_easy_setopt(Curl, CURLOPT_WRITEDATA, (void *)this);
  // The agent name of libcurl's own examples, kept: it is what feed
  // servers have always seen from this plugin.
  curl_easy_setopt(Curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  // Moved feeds are common; an error page is a failed transfer, not a feed.
  curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, MaxRedirects);
  curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_FAILONERROR, 1L);
  // libcurl's own words for a failure: time-out, HTTP status, size, certificate ...
  curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, Why);
  transfer = Curl;
  CURLcode done = curl_easy_perform(Curl);
  transfer = NULL;
  curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, (char *)NULL);
  if (done == CURLE_OK)
     return true;
  if (refusal)
     strn0cpy(Why, refusal, CURL_ERROR_SIZE);
  else if (!Why[0])
     strn0cpy(Why, curl_easy_strerror(done), CURL_ERROR_SIZE);
  return false;
}
