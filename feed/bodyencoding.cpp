// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The encoding a body is read in, where its declaration misleads.

#include "feed/bodyencoding.h"

#include <string.h>
#include <strings.h>

#include "feed/encodings.h"
#include "text/utf8.h"

namespace {

// How far the XML declaration may run before its "?>".
const size_t MaxDeclarationLength = 1024;

// The HTML Standard's suggested defaults by language, as far as Expat can
// read them (GB18030 as GBK); every other language takes windows-1252.
const struct { const char *language; const char *encoding; } Fallbacks[] = {
  { "ar", "windows-1256" }, { "fa", "windows-1256" },
  { "bg", "windows-1251" }, { "mk", "windows-1251" }, { "ru", "windows-1251" }, { "sr", "windows-1251" }, { "uk", "windows-1251" },
  { "cs", "windows-1250" }, { "hr", "windows-1250" }, { "sk", "windows-1250" },
  { "hu", "ISO-8859-2" }, { "pl", "ISO-8859-2" }, { "sl", "ISO-8859-2" },
  { "el", "ISO-8859-7" },
  { "et", "windows-1257" }, { "lt", "windows-1257" }, { "lv", "windows-1257" },
  { "he", "windows-1255" },
  { "tr", "windows-1254" },
  { "ja", "Shift_JIS" },
  { "ko", "EUC-KR" },
  { "zh_CN", "GBK" },
  { "zh_TW", "Big5" },
  { "th", "windows-874" },
  { "vi", "windows-1258" },
  };

} // namespace

const char *PastLeadingSpace(const char *Body, size_t Length, long &Lines, bool &Bom)
{
  const char *p = Body, *end = Body + Length;
  Lines = 0;
  Bom = false;
  for (;;) {
      if (p < end && IsXmlSpace(*p)) {
         Lines += *p == '\n';
         p++;
         }
      else if (end - p >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
         p += 3, Bom = true;
      else
         return p;
      }
}

std::string DeclaredEncoding(const char *Body, size_t Length, bool &Bom)
{
  const char *end = Body + Length;
  long lines;
  const char *p = PastLeadingSpace(Body, Length, lines, Bom);
  Bom = Bom || (Length >= 2 && ((Body[0] == '\xFE' && Body[1] == '\xFF') || (Body[0] == '\xFF' && Body[1] == '\xFE')));
  if (!StartsDeclaration(p, end))
     return "";
  const char *close = (const char *)memmem(p, size_t(end - p) < MaxDeclarationLength ? size_t(end - p) : MaxDeclarationLength, "?>", 2);
  if (!close)
     return "";
  // encoding, white space, '=', white space, a quoted name
  for (const char *e = p + 5; (e = (const char *)memmem(e, size_t(close - e), "encoding", 8)) != NULL; e += 8) {
      if (!IsXmlSpace(e[-1]))
         continue;
      const char *q = e + 8;
      while (q < close && IsXmlSpace(*q))
            q++;
      if (q == close || *q++ != '=')
         continue;
      while (q < close && IsXmlSpace(*q))
            q++;
      if (q == close || (*q != '"' && *q != '\''))
         continue;
      const char *name = q + 1;
      const char *quote = (const char *)memchr(name, *q, size_t(close - name));
      return quote ? std::string(name, size_t(quote - name)) : std::string();
      }
  return "";
}

bool MislabelledUtf8(const std::string &Declared, const char *Body, size_t Length)
{
  bool nonAscii;
  return IsLatinSet(Declared.c_str()) && IsUtf8(Body, Length, nonAscii) && nonAscii;
}

bool NeedsFallback(const char *Body, size_t Length, bool Bom)
{
  bool nonAscii;
  if (Length >= 2 && (Body[0] == 0 || Body[1] == 0))
     return false;  // UTF-16 as Expat detects it
  return !Bom && !IsUtf8(Body, Length, nonAscii);
}

const char *FallbackEncoding(const char *Locale)
{
  if (Locale) {
     size_t language = strcspn(Locale, "_.@");
     for (const auto &f : Fallbacks) {
         size_t n = strlen(f.language);
         // a language alone, or one with its country ("zh_TW")
         if (strncmp(Locale, f.language, n) == 0 && (n == language || (n > language && strcspn(Locale, ".@") == n)))
            return f.encoding;
         }
     }
  return "windows-1252";
}
