// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: the fast path against the reference path on arbitrary bytes;
// the first difference aborts, so libFuzzer keeps the input. The first byte
// picks the operation and the system character set. For htmlcharconv the
// bytes after it give a table first: a row count (0..7), then per row a key
// length and a value length (0..15 each) and those bytes; the rest is the
// text. Values are kept shorter than their keys, so every row ends: with a
// value as long as its key, searching from the start again could go round
// in circles, and a hang is no difference between the paths.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "feed/item.h"
#include "fuzz_common.h"
#include "text/clean.h"
#include "text/reference.h"
#include "text/tags.h"
#include "text/tools.h"

namespace {

using fuzz::Check;

// The bytes at Data (Size of them) up to the first zero, as a text.
std::string TextOf(const uint8_t *Data, size_t Size)
{
  return std::string((const char *)Data, strnlen((const char *)Data, Size));
}

void CompareSetters(const std::string &Raw)
{
  const size_t rooms[] = { cItem::DateRoom, cItem::DescriptionRoom };
  for (size_t room : rooms) {
      for (int strip = 0; strip < 2; strip++) {
          size_t n;
          std::string fast = fast::CleanText(Raw.c_str(), room, strip, n);
          Check(n == fast.size(), "the fast path's length is its text's");
          std::string plain = reference::CleanText(Raw.c_str(), room, strip, n);
          Check(fast == plain, "a setter stores the reference text");
          }
      }
}

void CompareStriphtml(const std::string &Text)
{
  std::vector<char> fast(Text.begin(), Text.end()), plain(Text.begin(), Text.end());
  fast.push_back(0);
  plain.push_back(0);
  Check(fast::striphtml(fast.data()), "the built-in tables take the fast path");
  reference::striphtml(plain.data());
  Check(strcmp(fast.data(), plain.data()) == 0, "striphtml gives the reference text");
}

void CompareHtmlcharconv(const uint8_t *Data, size_t Size)
{
  size_t at = 0;
  size_t rows = Size ? Data[at++] % 8 : 0;
  std::vector<std::string> keys, values;
  for (size_t r = 0; r < rows && at < Size; r++) {
      size_t k = Data[at] & 15, v = Data[at] >> 4;
      at++;
      k = k < Size - at ? k : Size - at;
      keys.push_back(TextOf(Data + at, k));
      at += k;
      v = v < Size - at ? v : Size - at;
      size_t shorter = keys.back().empty() ? 0 : keys.back().size() - 1;
      v = v < shorter ? v : shorter;
      values.push_back(TextOf(Data + at, v));
      at += v;
      }
  std::vector<tHtmlReplace> table;
  for (size_t r = 0; r < keys.size(); r++)
      table.push_back(tHtmlReplace{ keys[r].c_str(), values[r].c_str() });
  std::string text = TextOf(Data + at, Size - at);
  std::vector<char> called(text.begin(), text.end()), plain(text.begin(), text.end());
  called.push_back(0);
  plain.push_back(0);
  htmlcharconv(called.data(), table.data(), (unsigned int)table.size());
  reference::htmlcharconv(plain.data(), table.data(), (unsigned int)table.size());
  Check(strcmp(called.data(), plain.data()) == 0, "htmlcharconv gives the reference text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SysLogLevel = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  unsigned op = data[0];
  cCharSetConv::SetSystemCharacterTable(op & 0x80 ? "ISO-8859-15" : nullptr);
  switch (op % 3) {
    case 0:
      CompareSetters(TextOf(data + 1, size - 1));
      break;
    case 1:
      CompareStriphtml(TextOf(data + 1, size - 1));
      break;
    case 2:
      CompareHtmlcharconv(data + 1, size - 1);
      break;
  }
  return 0;
}
