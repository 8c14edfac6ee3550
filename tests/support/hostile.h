// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Hostile feeds: documents of at most 1 MiB whose DTD, markup or text makes
// the parse cost far more than their size, and feeds that must keep
// working: a real feed's small internal subset, a Chinese feed on a box in
// Latin-9. Built here, never stored; the robustness
// suite, the benchmark and the real-VDR test (through tests/vdr/dumphostile)
// use this one table.
#pragma once

#include <string>
#include <vector>

namespace hostile {

struct Document {
  const char *name;
  std::string body;
  int rc;                  // what DownloadAndParse returns
  const char *error;       // Expat's error text in the parse-error line; null for rc 0
  const char *boundLine;   // the error line naming the bound that stops it; null for rc 0
  int items;               // items listed (after a stop: those listed before it); -1: not fixed
  double seconds;          // a generous bound on one DownloadAndParse of it
  long megabytes;          // a generous bound on the resident memory it adds at its peak
  const char *charset = nullptr;  // the system character set it is read for; null: UTF-8
  };

std::vector<Document> Documents(void);

} // namespace hostile
