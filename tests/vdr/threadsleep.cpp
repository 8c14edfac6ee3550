// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "threadsleep.h"

#include <cstdio>
#include <cstring>

bool ReadThreadSleep(pid_t Tid, ThreadSleep &Out)
{
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/task/%d/status", (int)Tid);
  FILE *f = fopen(path, "r");
  if (!f)
     return false;
  bool hasState = false, hasSwitches = false;
  char line[256];
  while (fgets(line, sizeof(line), f)) {
        char state;
        if (sscanf(line, "State: %c", &state) == 1) {
           Out.asleep = state == 'S';
           hasState = true;
           }
        else if (sscanf(line, "voluntary_ctxt_switches: %lu", &Out.switches) == 1) {
           hasSwitches = true;
           }
        }
  fclose(f);
  return hasState && hasSwitches;
}
