// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: one line of the feed list file through the entry parser, and
// the whole input as a list file through the loader.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <ctype.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "feedlist/feedlist.h"
#define FUZZ_OWN_INITIALIZER
#include "fuzz_common.h"

namespace {

using fuzz::Check;

std::string listPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  listPath = fuzz::ScratchPath("list-", ".conf");
  fuzz::QuietLogs();
  // The loader reports a bad file on stdio's stderr: send that stream
  // elsewhere. libFuzzer keeps the stream it took at start-up, and the
  // sanitizers write to descriptor 2 directly, so their reports still show.
  if (FILE *null = fopen("/dev/null", "w"))
     stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  std::string line((const char *)Data, Size);
  std::string first = line.substr(0, line.find_first_of("\n\0", 0, 2));
  // The line format as documented: the name before the first colon (trailing
  // white space removed) must be non-empty; the URL is the rest without white
  // space around it.
  size_t colon = first.find(':');
  bool expected = false;
  std::string url;
  if (colon != std::string::npos && colon > 0) {
     std::string name = first.substr(0, colon);
     while (!name.empty() && isspace((unsigned char)name.back()))
           name.pop_back();
     expected = !name.empty();
     size_t b = colon + 1;
     while (b < first.size() && (unsigned char)first[b] <= ' ')
           b++;
     url = first.substr(b);
     while (!url.empty() && isspace((unsigned char)url.back()))
           url.pop_back();
     }
  {
    cDeverezuItem entry;
    bool ok = entry.Parse(first.c_str());
    Check(ok == expected, "Parse accepts exactly the lines with a name before a colon");
    if (ok)
       Check(entry.Url() != nullptr && url == entry.Url(), "the URL is the text after the colon, trimmed");
  }
  if (!fuzz::WriteInput(listPath, Data, Size))
     return 0;
  DeverezuItems.Load(listPath.c_str());
  for (cDeverezuItem *e = DeverezuItems.First(); e; e = DeverezuItems.Next(e))
      Check(e->Url() != nullptr, "every loaded entry has a URL");
  return 0;
}
