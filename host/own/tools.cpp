// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer: text tools, owned strings, the line reader, the system
// character table and the owning lists, with the results the VDR host gives.
#include "vdr/tools.h"

#include <ctype.h>
#include <strings.h>

// --- Text tools ---------------------------------------------------------------

int Utf8CharLen(const char *s)
{
  if (cCharSetConv::SystemCharacterTable())
     return 1;
  const unsigned char *u = (const unsigned char *)s;
  auto continues = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  if ((u[0] & 0xE0) == 0xC0 && continues(u[1]))
     return 2;
  if ((u[0] & 0xF0) == 0xE0 && continues(u[1]) && continues(u[2]))
     return 3;
  if ((u[0] & 0xF8) == 0xF0 && continues(u[1]) && continues(u[2]) && continues(u[3]))
     return 4;
  return 1;
}

char *strn0cpy(char *dest, const char *src, size_t n)
{
  if (!dest || n == 0)
     return dest;
  size_t i = 0;
  if (src) {
     for (; i + 1 < n && src[i]; i++)
         dest[i] = src[i];
     }
  dest[i] = 0;
  return dest;
}

char *Utf8Strn0Cpy(char *Dest, const char *Src, int n)
{
  if (cCharSetConv::SystemCharacterTable())
     return strn0cpy(Dest, Src, n > 0 ? size_t(n) : 0);
  if (!Dest || n <= 0)
     return Dest;
  char *d = Dest;
  int room = n - 1;  // bytes left for characters, the terminator excluded
  if (Src) {
     while (*Src) {
           int len = Utf8CharLen(Src);  // malformed or cut: one byte, as the host counts it
           if (len > room)
              break;
           memcpy(d, Src, size_t(len));
           d += len;
           Src += len;
           room -= len;
           }
     }
  *d = 0;
  return Dest;
}

char *stripspace(char *s)
{
  if (s && *s) {
     char *p = s + strlen(s);
     while (p > s && isspace((uchar)p[-1]))
           *--p = 0;
     }
  return s;
}

// Linear: the text is read once and written once. Trailing white space goes
// first (by isspace, as stripspace sees it), then every remaining run of
// bytes 1..0x20 keeps only its first byte; the leading run goes entirely.
// Until the first run of two or more bytes nothing moves, so the text is
// only read up to there.
char *compactspace(char *s)
{
  if (!s || !*s)
     return s;
  uchar *r = (uchar *)skipspace(s);
  size_t len = strlen((const char *)r);
  while (len > 0 && isspace(r[len - 1]))
        len--;
  r[len] = 0;  // the trailing white space is dropped anyway
  uchar *w = (uchar *)s;
  for (;;) {
      uchar c;
      if (w == r) {
         while ((c = *r) > ' ')
               r++;
         w = r;
         }
      else {
         while ((c = *r) > ' ') {
               *w++ = c;
               r++;
               }
         }
      if (!c)
         break;
      *w++ = c;
      r++;
      while (uchar(*r - 1) < ' ')  // 1..0x20
            r++;
      }
  *w = 0;
  return s;
}

bool isempty(const char *s)
{
  return !s || !*skipspace(s);
}

// --- System character table ---------------------------------------------------

char *cCharSetConv::systemCharacterTable = NULL;

void cCharSetConv::SetSystemCharacterTable(const char *CharacterTable)
{
  free(systemCharacterTable);
  systemCharacterTable = NULL;
  if (CharacterTable && !strcasestr(CharacterTable, "UTF-8") && !strcasestr(CharacterTable, "UTF8"))
     systemCharacterTable = strdup(CharacterTable);
}

// --- cString ----------------------------------------------------------------------

cString::cString(const char *S, bool TakePointer)
{
  s = TakePointer ? (char *)S : S ? strdup(S) : NULL;
}

cString::cString(const cString &String)
{
  s = String.s ? strdup(String.s) : NULL;
}

cString::~cString()
{
  free(s);
}

cString &cString::operator=(const cString &String)
{
  return *this = String.s;
}

cString &cString::operator=(const char *String)
{
  if (String == s)
     return *this;
  // Copy before freeing: String may point into our own text.
  char *copy = String ? strdup(String) : NULL;
  free(s);
  s = copy;
  return *this;
}

cString cString::vsprintf(const char *fmt, va_list &ap)
{
  char *buffer = NULL;
  if (!fmt || vasprintf(&buffer, fmt, ap) < 0) {
     esyslog("error in vasprintf('%s', ...)", fmt ? fmt : "(null)");
     buffer = strdup("???");
     }
  return cString(buffer, true);
}

cString cString::sprintf(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  cString result = vsprintf(fmt, ap);
  va_end(ap);
  return result;
}

cString AddDirectory(const char *DirName, const char *FileName)
{
  if (FileName && *FileName == '/')
     FileName++;
  return cString::sprintf("%s/%s", DirName && *DirName ? DirName : ".", FileName ? FileName : "");
}

// --- cReadLine ----------------------------------------------------------------

cReadLine::cReadLine(void)
{
  size = 0;
  buffer = NULL;
}

cReadLine::~cReadLine()
{
  free(buffer);
}

char *cReadLine::Read(FILE *f)
{
  ssize_t n = getline(&buffer, &size, f);
  if (n <= 0)
     return NULL;
  if (buffer[n - 1] == '\n') {
     buffer[--n] = 0;
     if (n > 0 && buffer[n - 1] == '\r')
        buffer[--n] = 0;
     }
  return buffer;
}

// --- Lists --------------------------------------------------------------------

cListObject::cListObject(void)
{
  prev = next = NULL;
}

cListObject::~cListObject()
{
}

void cListObject::Append(cListObject *Object)
{
  next = Object;
  Object->prev = this;
}

void cListObject::Insert(cListObject *Object)
{
  prev = Object;
  Object->next = this;
}

void cListObject::Unlink(void)
{
  if (next)
     next->prev = prev;
  if (prev)
     prev->next = next;
  prev = next = NULL;
}

int cListObject::Index(void) const
{
  int i = 0;
  for (const cListObject *p = prev; p; p = p->prev)
      i++;
  return i;
}

cListBase::cListBase(const char *NeedsLocking)
{
  (void)NeedsLocking;  // one thread only: no locking, deletes are immediate
  objects = lastObject = NULL;
  count = 0;
}

cListBase::~cListBase()
{
  // Our own Clear, not an override: derived parts are gone by now.
  cListBase::Clear();
}

void cListBase::Add(cListObject *Object, cListObject *After)
{
  if (After && After != lastObject) {
     cListObject *following = After->Next();
     following->Insert(Object);
     After->Append(Object);
     }
  else {
     if (lastObject)
        lastObject->Append(Object);
     else
        objects = Object;
     lastObject = Object;
     }
  count++;
}

void cListBase::Ins(cListObject *Object, cListObject *Before)
{
  if (Before && Before != objects) {
     cListObject *preceding = Before->Prev();
     preceding->Append(Object);
     Before->Insert(Object);
     }
  else {
     if (objects)
        objects->Insert(Object);
     else
        lastObject = Object;
     objects = Object;
     }
  count++;
}

void cListBase::Del(cListObject *Object, bool DeleteObject)
{
  if (Object == objects)
     objects = Object->Next();
  if (Object == lastObject)
     lastObject = Object->Prev();
  Object->Unlink();
  if (DeleteObject)
     delete Object;
  count--;
}

void cListBase::Move(int From, int To)
{
  Move(Get(From), Get(To));
}

// From ends up where To was: before To when moving back, after it when
// moving forward.
void cListBase::Move(cListObject *From, cListObject *To)
{
  if (!From || !To || From == To)
     return;
  cListObject *before = From->Index() < To->Index() ? To->Next() : To;
  if (From == objects)
     objects = From->Next();
  if (From == lastObject)
     lastObject = From->Prev();
  From->Unlink();
  if (before) {
     if (cListObject *p = before->Prev())
        p->Append(From);
     From->Append(before);
     }
  else {
     lastObject->Append(From);
     lastObject = From;
     }
  if (!From->Prev())
     objects = From;
}

void cListBase::Clear(void)
{
  while (objects) {
        cListObject *following = objects->Next();
        delete objects;
        objects = following;
        }
  lastObject = NULL;
  count = 0;
}

bool cListBase::Contains(const cListObject *Object) const
{
  for (const cListObject *o = objects; o; o = o->Next()) {
      if (o == Object)
         return true;
      }
  return false;
}

const cListObject *cListBase::Get(int Index) const
{
  if (Index < 0)
     return NULL;
  const cListObject *o = objects;
  while (o && Index-- > 0)
        o = o->Next();
  return o;
}
