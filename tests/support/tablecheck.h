// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What the table generator says of the committed tables, asked once per
// test program: scripts/make-text-tables.py --check.
#pragma once

#include <string>

namespace tablecheck {

struct tResult {
  int status;          // 0: the tables are what the generator writes; 1: they differ
  std::string output;  // what it printed
  // Whether this machine can tell at all: 77 (another Python or Unicode
  // version), 126 or 127 (no Python) can't.
  bool Told(void) const { return status != 77 && status != 126 && status != 127; }
  };

const tResult &Check(void);

} // namespace tablecheck
