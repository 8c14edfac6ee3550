// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Whether a thread of this process sleeps, as Linux tells in
// /proc/self/task/TID/status.
#ifndef DEVEREZU_TESTS_VDR_THREADSLEEP_H
#define DEVEREZU_TESTS_VDR_THREADSLEEP_H

#include <sys/types.h>

struct ThreadSleep {
  bool asleep;             ///< state S: waiting for an event, neither running nor runnable
  unsigned long switches;  ///< voluntary context switches so far: one more each time it goes to sleep
  };

/// Reads the state of the thread Tid of this process into Out; false if the
/// file can't be read or lacks either line.
bool ReadThreadSleep(pid_t Tid, ThreadSleep &Out);

#endif
