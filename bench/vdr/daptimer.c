// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Preloaded into VDR by the real-VDR benchmark stage: times every call of
// the plugin's cParser::DownloadAndParse and appends "START END" (seconds of
// CLOCK_MONOTONIC) to the file named by DAP_TIMES_FILE. The plugin's call
// reaches this definition first (the preloaded library comes before the
// plugin in the lookup order); the real one is taken from the plugin itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define SYMBOL "_ZN7cParser16DownloadAndParseEPKc"

typedef int (*tDownloadAndParse)(void *, const char *);

static int FindPlugin(struct dl_phdr_info *Info, size_t Size, void *Data)
{
  (void)Size;
  if (Info->dlpi_name && strstr(Info->dlpi_name, "/libvdr-deverezu.so")) {
     *(const char **)Data = Info->dlpi_name;
     return 1;
     }
  return 0;
}

static tDownloadAndParse Real(void)
{
  static tDownloadAndParse real = NULL;
  if (!real) {
     const char *path = NULL;
     dl_iterate_phdr(FindPlugin, &path);
     void *handle = path ? dlopen(path, RTLD_NOW | RTLD_NOLOAD) : NULL;
     real = handle ? (tDownloadAndParse)dlsym(handle, SYMBOL) : NULL;
     if (!real) {
        fprintf(stderr, "daptimer: the plugin's %s not found\n", SYMBOL);
        abort();
        }
     }
  return real;
}

static double Now(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int _ZN7cParser16DownloadAndParseEPKc(void *Self, const char *Url)
{
  tDownloadAndParse real = Real();
  double start = Now();
  int result = real(Self, Url);
  double end = Now();
  const char *file = getenv("DAP_TIMES_FILE");
  if (file) {
     char line[64];
     int n = snprintf(line, sizeof(line), "%.6f %.6f\n", start, end);
     int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
     if (fd >= 0) {
        if (write(fd, line, (size_t)n) != n) {
           // the figure is missing then, and the stage says so
           }
        close(fd);
        }
     }
  return result;
}
