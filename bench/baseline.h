// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The limit our pipeline is measured against: a libcurl easy transfer into
// memory and one Expat parse whose handlers only collect character data per
// element; GBK documents read through a table built once.
#pragma once

#include <cstddef>

namespace bench {

struct BaselineResult {
  bool ok = false;
  size_t bodyBytes = 0;
  size_t elements = 0;   // element ends seen
  size_t textBytes = 0;  // character data collected, summed over elements
  };

BaselineResult Baseline(const char *Url);

} // namespace bench
