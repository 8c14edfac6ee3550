// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's system log: the tests and the terminal host choose where
// the lines go, so they can be shown or asserted on.
#include "vdr/tools.h"

#include <errno.h>
#include <sys/syscall.h>
#include <mutex>
#include <string>
#include <vector>

#include "hoststate.h"

int SysLogLevel = 3;

namespace {
std::mutex logMutex;
std::vector<hoststate::LogLine> *logSink = nullptr;
} // namespace

void hoststate::SetLogSink(std::vector<LogLine> *Sink)
{
  std::lock_guard<std::mutex> lock(logMutex);
  logSink = Sink;
}

void syslog_with_tid(int priority, const char *format, ...)
{
  // %m reads errno: keep the caller's value for every formatting pass.
  int savedErrno = errno;
  char small[256];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(small, sizeof(small), format, ap);
  va_end(ap);
  std::string text;
  if (n < 0)
     text = format;
  else if (size_t(n) < sizeof(small))
     text.assign(small, size_t(n));
  else {
     text.resize(size_t(n) + 1);
     errno = savedErrno;
     va_start(ap, format);
     vsnprintf(&text[0], text.size(), format, ap);
     va_end(ap);
     text.resize(size_t(n));
     }
  {
    std::lock_guard<std::mutex> lock(logMutex);
    if (logSink) {
       logSink->push_back(hoststate::LogLine{priority, text});
       errno = savedErrno;
       return;
       }
  }
  fprintf(stderr, "[%ld] %s\n", long(syscall(SYS_gettid)), text.c_str());
  errno = savedErrno;
}
