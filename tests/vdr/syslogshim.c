// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
/* Preloaded into the VDR under test: takes over syslog(3) so the test reads
 * the host's log from a private file and never touches the machine's logging
 * (a CI machine may have no /dev/log, and LOG_CONS would then write to the
 * console). One line per call: "<priority> <text>", with a backslash in the
 * text written as two and a line feed as backslash-n, so multi-line records
 * stay one line. The file is opened when the library loads, before VDR could
 * drop root with -u. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

static int logfd = -1;

__attribute__((constructor)) static void shim_open(void)
{
  const char *path = getenv("E2E_SYSLOG_FILE");
  if (path && *path)
     logfd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

static void shim_write(int Priority, const char *Format, va_list Ap)
{
  if (logfd < 0)
     return;
  char text[8192];
  if (vsnprintf(text, sizeof(text), Format, Ap) < 0)
     text[0] = 0;
  size_t len = strlen(text);
  while (len > 0 && text[len - 1] == '\n')  /* the record's own line end */
        text[--len] = 0;
  char line[2 * sizeof(text) + 16];
  int n = snprintf(line, sizeof(line), "%d ", LOG_PRI(Priority));
  for (size_t i = 0; i < len; i++) {
      if (text[i] == '\\' || text[i] == '\n') {
         line[n++] = '\\';
         line[n++] = text[i] == '\n' ? 'n' : '\\';
         }
      else {
         line[n++] = text[i];
         }
      }
  line[n++] = '\n';
  /* O_APPEND and a single write keep lines from several threads whole. */
  ssize_t w = write(logfd, line, n);
  (void)w;
}

void openlog(const char *Ident, int Option, int Facility)
{
  (void)Ident; (void)Option; (void)Facility;
}

void closelog(void) {}

void vsyslog(int Priority, const char *Format, va_list Ap)
{
  shim_write(Priority, Format, Ap);
}

void syslog(int Priority, const char *Format, ...)
{
  va_list ap;
  va_start(ap, Format);
  shim_write(Priority, Format, ap);
  va_end(ap);
}

/* The fortified entry points that -D_FORTIFY_SOURCE builds call. */
void __vsyslog_chk(int Priority, int Flag, const char *Format, va_list Ap)
{
  (void)Flag;
  shim_write(Priority, Format, Ap);
}

void __syslog_chk(int Priority, int Flag, const char *Format, ...)
{
  (void)Flag;
  va_list ap;
  va_start(ap, Format);
  shim_write(Priority, Format, ap);
  va_end(ap);
}
