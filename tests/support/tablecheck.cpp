// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "support/tablecheck.h"

#include "support/testutil.h"

namespace tablecheck {

const tResult &Check(void)
{
  static const tResult result = [] {
    testutil::TempDir scratch;
    testutil::ProcessResult r = testutil::Run({ "/usr/bin/python3", std::string(SOURCE_DIR) + "/scripts/make-text-tables.py", "--check" },
                                              scratch.Path());
    return tResult{ r.status, r.out + r.err };
    }();
  return result;
}

} // namespace tablecheck
