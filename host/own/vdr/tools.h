// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the general tools of the host that the plugin uses.
// Names, signatures and behaviour follow the VDR 2.6 plugin API.
#pragma once

#include <iconv.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

typedef unsigned char uchar;

// Logging: every call is guarded by the host's log level.
extern int SysLogLevel;
void syslog_with_tid(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));

#define esyslog(a...) void((SysLogLevel > 0) ? syslog_with_tid(LOG_ERR, a) : void())
#define isyslog(a...) void((SysLogLevel > 1) ? syslog_with_tid(LOG_INFO, a) : void())
#define dsyslog(a...) void((SysLogLevel > 2) ? syslog_with_tid(LOG_DEBUG, a) : void())
#define LOG_ERROR_STR(s) esyslog("ERROR (%s,%d): %s: %m", __FILE__, __LINE__, s)

// Text tools.
char *strn0cpy(char *dest, const char *src, size_t n);
// The bytes of the character at the terminated text s: in a UTF-8 system a
// lead byte's pattern with its continuation bytes in place, else (malformed,
// cut off, or any other system set) one byte.
int Utf8CharLen(const char *s);
char *Utf8Strn0Cpy(char *Dest, const char *Src, int n);
char *stripspace(char *s);
char *compactspace(char *s);
bool isempty(const char *s);

inline char *skipspace(const char *s)
{
  if ((uchar)*s > ' ')  // most strings don't have any leading space, so handle this case as fast as possible
     return (char *)s;
  while (*s && (uchar)*s <= ' ')
        s++;
  return (char *)s;
}

class cCharSetConv {
private:
  static char *systemCharacterTable;
public:
  // Null means the system runs in UTF-8.
  static const char *SystemCharacterTable(void) { return systemCharacterTable; }
  static void SetSystemCharacterTable(const char *CharacterTable);
  };

// An owning text that converts to a plain string.
class cString {
private:
  char *s;
public:
  cString(const char *S = NULL, bool TakePointer = false);
  cString(const cString &String);
  virtual ~cString();
  operator const void *() const { return s; }
  operator const char *() const { return s; }
  const char *operator*() const { return s; }
  cString &operator=(const cString &String);
  cString &operator=(const char *String);
  static cString sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
  static cString vsprintf(const char *fmt, va_list &ap);
  };

cString AddDirectory(const char *DirName, const char *FileName);

// Reads a file line by line; the returned line has no line end and stays
// valid until the next call.
class cReadLine {
private:
  size_t size;
  char *buffer;
public:
  cReadLine(void);
  ~cReadLine();
  char *Read(FILE *f);
  };

// Owning intrusive lists.
class cListObject {
private:
  cListObject *prev, *next;
  cListObject(const cListObject &) = delete;
  cListObject &operator=(const cListObject &) = delete;
public:
  cListObject(void);
  virtual ~cListObject();
  virtual int Compare(const cListObject &ListObject) const { (void)ListObject; return 0; }
  void Append(cListObject *Object);
  void Insert(cListObject *Object);
  void Unlink(void);
  int Index(void) const;
  cListObject *Prev(void) const { return prev; }
  cListObject *Next(void) const { return next; }
  };

class cListBase {
protected:
  cListObject *objects, *lastObject;
  int count;
  cListBase(const char *NeedsLocking = NULL);
public:
  virtual ~cListBase();
  void Add(cListObject *Object, cListObject *After = NULL);
  void Ins(cListObject *Object, cListObject *Before = NULL);
  void Del(cListObject *Object, bool DeleteObject = true);
  virtual void Move(int From, int To);
  void Move(cListObject *From, cListObject *To);
  virtual void Clear(void);
  bool Contains(const cListObject *Object) const;
  const cListObject *Get(int Index) const;
  cListObject *Get(int Index) { return const_cast<cListObject *>(static_cast<const cListBase *>(this)->Get(Index)); }
  int Count(void) const { return count; }
  };

template<class T> class cList : public cListBase {
public:
  cList(const char *NeedsLocking = NULL): cListBase(NeedsLocking) {}
  const T *Get(int Index) const { return (T *)cListBase::Get(Index); }
  const T *First(void) const { return (T *)objects; }
  const T *Last(void) const { return (T *)lastObject; }
  const T *Prev(const T *Object) const { return (T *)Object->cListObject::Prev(); }
  const T *Next(const T *Object) const { return (T *)Object->cListObject::Next(); }
  T *Get(int Index) { return const_cast<T *>(static_cast<const cList<T> *>(this)->Get(Index)); }
  T *First(void) { return const_cast<T *>(static_cast<const cList<T> *>(this)->First()); }
  T *Last(void) { return const_cast<T *>(static_cast<const cList<T> *>(this)->Last()); }
  T *Prev(const T *Object) { return const_cast<T *>(static_cast<const cList<T> *>(this)->Prev(Object)); }
  T *Next(const T *Object) { return const_cast<T *>(static_cast<const cList<T> *>(this)->Next(Object)); }
  };
