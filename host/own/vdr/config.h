// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the host's list-file template. A cConfig<T> is a list
// of T, filled from a text file with one entry per line through T::Parse.
#pragma once

#include "i18n.h"
#include "tools.h"

template<class T> class cConfig : public cList<T> {
private:
  char *fileName;
  bool allowComments;
  void Clear(void)
  {
    free(fileName);
    fileName = NULL;
    cList<T>::Clear();
  }
public:
  cConfig(const char *NeedsLocking = NULL): cList<T>(NeedsLocking) { fileName = NULL; allowComments = false; }
  virtual ~cConfig() { free(fileName); }
  const char *FileName(void) { return fileName; }
  // True when every line was read and parsed; a missing file counts as an
  // error only when MustExist. Without a FileName nothing is read (the name
  // was dropped by the Clear above, as in the host).
  bool Load(const char *FileName = NULL, bool AllowComments = false, bool MustExist = false)
  {
    cConfig<T>::Clear();
    if (FileName) {
       fileName = strdup(FileName);
       allowComments = AllowComments;
       }
    bool result = !MustExist;
    if (fileName && access(fileName, F_OK) == 0) {
       isyslog("loading %s", fileName);
       if (FILE *f = fopen(fileName, "r")) {
          result = true;
          cReadLine ReadLine;
          int line = 0;
          for (char *s; (s = ReadLine.Read(f)) != NULL; ) {
              line++;
              if (allowComments) {
                 if (char *hash = strchr(s, '#'))
                    *hash = 0;
                 }
              stripspace(s);
              if (isempty(s))
                 continue;
              T *entry = new T;
              if (entry->Parse(s))
                 this->Add(entry);
              else {
                 esyslog("ERROR: error in %s, line %d", fileName, line);
                 delete entry;
                 result = false;
                 }
              }
          fclose(f);
          }
       else {
          LOG_ERROR_STR(fileName);
          result = false;
          }
       }
    if (!result)
       fprintf(stderr, "vdr: error while reading '%s'\n", fileName ? fileName : "(null)");
    return result;
  }
  };
