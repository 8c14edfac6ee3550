// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's translation lookup: GNU message catalogues (.mo) read
// into memory once and kept, so a translation handed out never moves.
#include "vdr/i18n.h"

#include <dirent.h>
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "vdr/tools.h"

#ifndef LOCALE_DIR
#define LOCALE_DIR "/usr/share/locale"
#endif

namespace {

const char *localeDir = LOCALE_DIR;
std::vector<std::string> locales = { I18N_DEFAULT_LOCALE };  // the default first, then as found
int currentLanguage = 0;
std::set<std::string> boundDomains;

// msgid -> msgstr (UTF-8, as the catalogues are written).
typedef std::unordered_map<std::string, std::string> tCatalogue;

uint32_t Word(const std::string &Data, size_t At, bool Swap)
{
  uint32_t w;
  memcpy(&w, Data.data() + At, sizeof(w));
  return Swap ? __builtin_bswap32(w) : w;
}

// The messages of a .mo file; empty when it is missing or malformed. Entries
// with a context are left out, of plural ones the singular is kept.
tCatalogue ReadCatalogue(const std::string &Path)
{
  tCatalogue c;
  std::ifstream f(Path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (data.size() < 20)
     return c;
  uint32_t magic = Word(data, 0, false);
  bool swap = magic == 0xde120495;
  if (!swap && magic != 0x950412de)
     return c;
  uint32_t n = Word(data, 8, swap), ids = Word(data, 12, swap), strs = Word(data, 16, swap);
  // One string: its length and offset; it must lie inside the file.
  auto entry = [&](uint32_t Table, uint32_t i, std::string *s) {
    uint64_t at = uint64_t(Table) + 8 * uint64_t(i);
    if (at + 8 > data.size())
       return false;
    uint32_t len = Word(data, at, swap), off = Word(data, at + 4, swap);
    if (uint64_t(off) + len > data.size())
       return false;
    s->assign(data, off, strnlen(data.data() + off, len));
    return true;
    };
  for (uint32_t i = 0; i < n; i++) {
      std::string id, str;
      if (!entry(ids, i, &id) || !entry(strs, i, &str))
         return tCatalogue();
      if (!id.empty() && id.find('\x04') == std::string::npos && !str.empty())
         c[id] = str;
      }
  return c;
}

bool IsDirectory(const std::string &Path)
{
  struct stat st;
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every catalogue read so far, by path; never released.
std::map<std::string, tCatalogue> &Catalogues()
{
  static std::map<std::string, tCatalogue> catalogues;
  return catalogues;
}

const tCatalogue &Catalogue(const std::string &Path)
{
  auto it = Catalogues().find(Path);
  if (it == Catalogues().end())
     it = Catalogues().emplace(Path, ReadCatalogue(Path)).first;
  return it->second;
}

// Text in the character set Table, a character it lacks as '?'.
std::string Convert(const std::string &Text, const char *Table)
{
  iconv_t cd = iconv_open(Table, "UTF-8");
  if (cd == (iconv_t)-1)
     return Text;
  std::string out;
  char buf[256];
  char *in = const_cast<char *>(Text.data());
  size_t inLeft = Text.size();
  while (inLeft > 0) {
        char *o = buf;
        size_t oLeft = sizeof(buf);
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r == (size_t)-1 && errno != E2BIG) {
           // skip the whole UTF-8 sequence it can't take
           out += '?';
           do {
              in++;
              inLeft--;
              } while (inLeft > 0 && (*in & 0xC0) == 0x80);
           }
        }
  iconv_close(cd);
  return out;
}

// Converted translations, by character set and UTF-8 text; never released.
const char *InSystemCharset(const std::string &Text)
{
  const char *table = cCharSetConv::SystemCharacterTable();
  if (!table)
     return Text.c_str();
  static std::map<std::string, std::map<std::string, std::string>> converted;
  std::map<std::string, std::string> &forTable = converted[table];
  auto it = forTable.find(Text);
  if (it == forTable.end())
     it = forTable.emplace(Text, Convert(Text, table)).first;
  return it->second.c_str();
}

} // namespace

void I18nInitialize(const char *LocaleDir)
{
  localeDir = LocaleDir ? LocaleDir : LOCALE_DIR;
  locales.assign(1, I18N_DEFAULT_LOCALE);
  currentLanguage = 0;
  std::vector<std::string> found;
  if (DIR *d = opendir(localeDir)) {
     while (struct dirent *e = readdir(d)) {
           std::string name = e->d_name;
           if (name[0] != '.' && name != I18N_DEFAULT_LOCALE && IsDirectory(std::string(localeDir) + "/" + name + "/LC_MESSAGES"))
              found.push_back(name);
           }
     closedir(d);
     }
  std::sort(found.begin(), found.end());
  locales.insert(locales.end(), found.begin(), found.end());
}

void I18nRegister(const char *Plugin)
{
  boundDomains.insert(std::string("vdr-") + Plugin);
}

void I18nSetLocale(const char *Locale)
{
  for (size_t i = 0; Locale && i < locales.size(); i++) {
      if (locales[i] == Locale)
         currentLanguage = int(i);
      }
}

int I18nCurrentLanguage(void)
{
  return currentLanguage;
}

const char *I18nLocale(int Language)
{
  return Language >= 0 && size_t(Language) < locales.size() ? locales[Language].c_str() : NULL;
}

const char *I18nTranslate(const char *s, const char *Plugin)
{
  if (!s || !*s || !Plugin || currentLanguage == 0 || !boundDomains.count(Plugin))
     return s;
  // "de_DE", then its language "de", as gettext looks them up.
  const std::string &locale = locales[currentLanguage];
  const std::string tries[2] = { locale, locale.substr(0, locale.find('_')) };
  for (int i = 0; i < (tries[1] == tries[0] ? 1 : 2); i++) {
      const tCatalogue &c = Catalogue(std::string(localeDir) + "/" + tries[i] + "/LC_MESSAGES/" + Plugin + ".mo");
      auto it = c.find(s);
      if (it != c.end())
         return InSystemCharset(it->second);
      }
  return s;
}
