// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Helpers shared by the robustness tests: scratch directories, file and
// process tools, and deterministic feed generators.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "feed/transfer.h"
#include "support/blocks.h"
#include "support/testutil.h"

// ROBUST_LSAN: built with AddressSanitizer and its leak checker.
#if defined(__SANITIZE_ADDRESS__)
#define ROBUST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBUST_LSAN 1
#endif
#endif
#ifdef ROBUST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace robust {

#ifdef ROBUST_LSAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// In the sanitizer build: LeakSanitizer finds nothing unreachable now (it
// prints what it finds). In the normal build: true.
inline bool NoLeaksNow() {
#ifdef ROBUST_LSAN
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

// A file:// URL for an absolute path; bytes outside the unreserved set are
// percent-encoded so "#", "?" and spaces in names stay part of the path.
inline std::string FileUrl(const std::string &path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (isalnum(c) || strchr("/-._~", c))
      url += char(c);
    else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// The heap this program holds: the bytes of the C allocator's chunks in
// use and of its mapped blocks, after handing free memory back (glibc's
// per-thread cache still counts as in use). What the process allocated,
// not what a page count says: the same on every platform and under an
// emulator, whose own resident size is not the program's.
inline size_t HeapBytes() {
  malloc_trim(0);
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}


// The "max"-sized feed: just under 1 MiB, ~400 items with HTML-rich 2 KB
// descriptions, CDATA, content:encoded, entities and umlauts. Deterministic.
inline std::string MaxFeed(size_t limit = MaxBodyLength - 4096) {
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
      "<channel>\n<title>Max feed</title>\n<link>http://127.0.0.1/</link>\n"
      "<description>Generated for the repetition tests</description>\n";
  const std::string tail = "</channel>\n</rss>\n";
  std::string para =
      "&lt;p&gt;Die B&amp;auml;ume &amp;amp; Str&#228;ucher im <b>Gr&#252;ngürtel</b> "
      "wachsen &#8211; sagt man &#8222;schnell&#8220;.&lt;/p&gt;";
  for (int i = 1;; i++) {
    std::string item = "<item>\n<title>Meldung " + std::to_string(i) + ": &#220;bersicht &amp; Ausblick</title>\n";
    item += "<link>http://127.0.0.1/news/" + std::to_string(i) + "</link>\n";
    item += "<pubDate>Mon, 0" + std::to_string(1 + i % 9) + " Jan 2024 12:00:00 +0000</pubDate>\n";
    item += "<description>";
    while (item.size() < 1400)
      item += para;
    item += "</description>\n<content:encoded><![CDATA[<p>Inhalt " + std::to_string(i) + "</p>";
    while (item.size() < 2300)
      item += "<p>Größere <i>Änderungen</i> &euro; &ndash; <a href=\"http://127.0.0.1/\">mehr</a></p>";
    item += "]]></content:encoded>\n</item>\n";
    if (doc.size() + item.size() + tail.size() > limit)
      break;
    doc += item;
  }
  return doc + tail;
}

// N minimal items: the smallest item that is still listed.
inline std::string TinyItems(int n) {
  std::string doc = "<rss>";
  for (int i = 0; i < n; i++)
    doc += "<item><title>x</title></item>";
  return doc + "</rss>";
}

}  // namespace robust
