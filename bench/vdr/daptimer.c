// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Preloaded into VDR by the real-VDR benchmark stage: times every call of
// the plugin's cParser::DownloadAndParse and appends "START END TRANSFER"
// to the file named by DAP_TIMES_FILE: seconds of CLOCK_MONOTONIC, and the
// seconds spent in curl_easy_perform during the call. The plugin's calls
// reach these definitions first (the preloaded library comes before the
// plugin and libcurl in the lookup order); the real ones are taken from the
// plugin and from libcurl as loaded for it.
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
typedef int (*tCurlEasyPerform)(void *);

static double TransferSeconds = 0;  // in curl_easy_perform, this call so far

struct tLookup {
  const char *library;  // a part of the loaded library's path
  const char *path;     // its whole path, once found
  };

static int FindLibrary(struct dl_phdr_info *Info, size_t Size, void *Data)
{
  struct tLookup *l = Data;
  (void)Size;
  if (Info->dlpi_name && strstr(Info->dlpi_name, l->library)) {
     l->path = Info->dlpi_name;
     return 1;
     }
  return 0;
}

// Symbol as defined by the loaded library whose path contains Library;
// aborts if there is none (the figures would be missing).
static void *Lookup(const char *Library, const char *Symbol)
{
  struct tLookup l = { Library, NULL };
  dl_iterate_phdr(FindLibrary, &l);
  void *handle = l.path ? dlopen(l.path, RTLD_NOW | RTLD_NOLOAD) : NULL;
  void *address = handle ? dlsym(handle, Symbol) : NULL;
  if (!address) {
     fprintf(stderr, "daptimer: %s of %s not found\n", Symbol, Library);
     abort();
     }
  return address;
}

static tDownloadAndParse Real(void)
{
  static tDownloadAndParse real = NULL;
  if (!real)
     real = (tDownloadAndParse)Lookup("/libvdr-deverezu.so", SYMBOL);
  return real;
}

static double Now(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int curl_easy_perform(void *Curl)
{
  static tCurlEasyPerform real = NULL;
  if (!real)
     real = (tCurlEasyPerform)Lookup("/libcurl", "curl_easy_perform");
  double start = Now();
  int result = real(Curl);
  TransferSeconds += Now() - start;
  return result;
}

int _ZN7cParser16DownloadAndParseEPKc(void *Self, const char *Url)
{
  tDownloadAndParse real = Real();
  TransferSeconds = 0;
  double start = Now();
  int result = real(Self, Url);
  double end = Now();
  const char *file = getenv("DAP_TIMES_FILE");
  if (file) {
     char line[96];
     int n = snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", start, end, TransferSeconds);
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
