// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Helpers the fuzz targets share: the invariant check, a per-process
// scratch path, and the initializer of the targets that need no other.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <vdr/tools.h>

namespace fuzz {

// A broken invariant aborts, so libFuzzer keeps the input.
inline void Check(bool Ok, const char *What)
{
  if (!Ok) {
     fprintf(stderr, "invariant broken: %s\n", What);
     abort();
     }
}

// Writes the fuzz input to Path, for the code that reads its input from a file.
inline bool WriteInput(const std::string &Path, const uint8_t *Data, size_t Size)
{
  FILE *f = fopen(Path.c_str(), "wb");
  if (!f)
     return false;
  fwrite(Data, 1, Size, f);
  fclose(f);
  return true;
}

// TMPDIR (or /tmp) + "/deverezu-fuzz-" + Name + this process's id + Suffix:
// parallel fuzz jobs never share a file.
inline std::string ScratchPath(const std::string &Name, const std::string &Suffix = "")
{
  const char *base = getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/deverezu-fuzz-" + Name + std::to_string(getpid()) + Suffix;
}

// Logs off: a run of millions of inputs would drown in them.
inline void QuietLogs(void)
{
  SysLogLevel = 0;
}

} // namespace fuzz

// The initializer of every target that needs no more than quiet logs; a
// target with one of its own defines FUZZ_OWN_INITIALIZER before including
// this file.
#ifndef FUZZ_OWN_INITIALIZER
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::QuietLogs();
  return 0;
}
#endif
