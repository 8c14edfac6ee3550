// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The feed list file and its entries.
#include "feedlist/feedlist.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

cDeverezuItems DeverezuItems;

cDeverezuItem::cDeverezuItem(void)
{
  name = NULL;
  url = NULL;
}

cDeverezuItem::~cDeverezuItem()
{
  free(name);
  free(url);
}

bool cDeverezuItem::Parse(const char *s)
{
  const char *p = strchr(s, ':');
  if (!p)
     return false;
  size_t n = p - s;
  if (n == 0)
     return false;
  // A second Parse of the same entry replaces what the first one stored.
  free(name);
  name = (char *)malloc(n + 1);
  if (!name)
     return false;
  strn0cpy(name, s, n + 1);
  stripspace(name);
  if (!*name)
     return false;
  free(url);
  url = strdup(skipspace(p + 1));
  if (!url)
     return false;
  stripspace(url);
  return true;
}

bool cDeverezuItems::Load(const char *FileName)
{
  // A directory opens for reading but gives no lines: the host's loader
  // would take it for an empty list. It is a file that can't be read.
  struct stat st;
  if (FileName && stat(FileName, &st) == 0 && S_ISDIR(st.st_mode)) {
     cList<cDeverezuItem>::Clear();
     isyslog("loading %s", FileName);
     errno = EISDIR;
     LOG_ERROR_STR(FileName);
     fprintf(stderr, "vdr: error while reading '%s'\n", FileName);
     return false;
     }
  return cConfig<cDeverezuItem>::Load(FileName, true, true);
}

cString cDeverezuItems::Fault(const char *FileName)
{
  struct stat st;
  if (stat(FileName, &st) != 0)
     return errno == ENOENT ? cString("missing") : cString::sprintf("unreadable (%s)", strerror(errno));
  if (S_ISDIR(st.st_mode))
     return "a directory";
  FILE *f = fopen(FileName, "r");
  if (!f)
     return cString::sprintf("unreadable (%s)", strerror(errno));
  fclose(f);
  return "a bad line";
}
