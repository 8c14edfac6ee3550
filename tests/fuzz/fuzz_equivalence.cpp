// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: the plugin's cleaning against the plain reading of the rules
// (support/textoracle.h) on arbitrary bytes; the first difference aborts, so
// libFuzzer keeps the input. The first byte picks the operation, the system
// character set and the parser's cut; the rest, up to a zero byte, is the
// text.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "feed/item.h"
#include "fuzz_common.h"
#include "support/fields.h"
#include "support/textoracle.h"
#include "text/tools.h"

namespace {

using fuzz::Check;

void CompareFields(const std::string &Raw, bool Cut, const char *Set)
{
  for (const fields::tField &f : fields::All)
      Check(fields::Stored(f, Raw, Cut) == oracle::Field(Raw, f.room, f.markup, f.oneLine, Cut, Set), "a field stores what the rules say");
}

void CompareStrip(const std::string &Text, bool OneLine)
{
  Check(fields::StripInPlace(Text, OneLine) == oracle::Strip(Text, OneLine), "striphtml gives what the rules say");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  if (Size < 1)
     return 0;
  unsigned op = Data[0];
  const char *set = op & 0x80 ? "ISO-8859-15" : nullptr;
  cCharSetConv::SetSystemCharacterTable(set);
  std::string text((const char *)Data + 1, strnlen((const char *)Data + 1, Size - 1));
  if (op & 1)
     CompareFields(text, op & 0x40, set);
  else
     CompareStrip(text, op & 2);
  return 0;
}
