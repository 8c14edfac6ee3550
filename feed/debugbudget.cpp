// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The budget of one parse's debug lines.
#include "feed/debugbudget.h"

#include "host/log.h"

namespace debugbudget {
bool counting = false;
}

namespace {
unsigned int lines = 0;
size_t bytes = 0;
unsigned int leftOut = 0;
}

void StartDebugBudget(void)
{
  debugbudget::counting = true;
  lines = 0;
  bytes = 0;
  leftOut = 0;
}

bool debugbudget::Spend(size_t Bytes)
{
  if (lines < MaxDebugLines && Bytes <= MaxDebugBytes - bytes) {
     lines++;
     bytes += Bytes;
     return true;
     }
  leftOut++;
  return false;
}

void EndDebugBudget(void)
{
  debugbudget::counting = false;
  if (leftOut)
     LogDebug("cParser::DownloadAndParse(): %u more debug lines of this parse left out", leftOut);
}
