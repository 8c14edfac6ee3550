// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Fuzz target: arbitrary bytes as a feed body, through the whole download,
// element-stack machine and cleaning pipeline. The body reaches the parser
// as a file:// transfer, the one in-memory route its interface offers.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "feed/parser.h"
#include "feed/transfer.h"
#define FUZZ_OWN_INITIALIZER
#include "fuzz_common.h"
#include "text/utf8.h"

namespace {

using fuzz::Check;

std::string bodyPath, bodyUrl;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  std::string dir = fuzz::ScratchPath("");
  mkdir(dir.c_str(), 0700);
  bodyPath = dir + "/body.xml";
  bodyUrl = "file://" + bodyPath;
  static std::string copy = dir + "/copy.xml";
  SetCopyFileName(copy.c_str());
  fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  if (!fuzz::WriteInput(bodyPath, Data, Size))
     return 0;
  // Half the inputs in a UTF-8 system, half in ISO-8859-15, by their size.
  bool utf8 = Size % 2 == 0;
  cCharSetConv::SetSystemCharacterTable(utf8 ? nullptr : "ISO-8859-15");
  int rc = Parser.DownloadAndParse(bodyUrl.c_str());
  Check(rc == 0 || rc == -2 || rc == -3, "return code is 0, -2 or -3");
  Check(rc != -2 || Size > MaxBodyLength, "-2 only for a body over the size limit");
  for (const cItem *it = Parser.items.First(); it; it = Parser.items.Next(it)) {
      Check(it->GetTitle()[0] != 0, "listed items have a title");
      Check(strlen(it->GetTitle()) < cItem::TitleRoom, "title within its room");
      Check(strlen(it->GetDate()) < cItem::DateRoom, "date within its room");
      Check(strlen(it->GetLink()) < cItem::LinkRoom, "link within its room");
      Check(strlen(it->GetDescription()) < cItem::DescriptionRoom, "description within its room");
      Check(!utf8 || (Utf8Valid(it->GetTitle()) && Utf8Valid(it->GetDescription()) && Utf8Valid(it->GetDate()) &&
                Utf8Valid(it->GetLink())),
            "texts are UTF-8 in a UTF-8 system");
      }
  Parser.items.Clear();
  return 0;
}
