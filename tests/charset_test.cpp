// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The system character set's stand-ins against the C library's: wherever
// iconv's //TRANSLIT under en_US.UTF-8 shows a character as something other
// than "?", the converter does too, in any process locale. And the sets
// converted by table convert every character as iconv and the stand-ins
// have it.
#include <iconv.h>
#include <locale.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tablecheck.h"
#include "support/textoracle.h"
#include "text/charset.h"
#include "text/utf8.h"

namespace {

// Latin, punctuation, currency, letterlike and number forms, arrows,
// mathematical operators, enclosed alphanumerics, full-width forms.
const struct { unsigned first, last; } Ranges[] = {
  { 0x00A0, 0x024F }, { 0x1E00, 0x1EFF }, { 0x2000, 0x206F }, { 0x20A0, 0x20CF },
  { 0x2100, 0x218F }, { 0x2190, 0x21FF }, { 0x2200, 0x22FF }, { 0x2460, 0x24FF },
  { 0xFF00, 0xFFEF },
  };

// The sets compared; "ANSI_X3.4-1968" is ASCII as VDR names it in the C locale.
const char *const Sets[] = { "ISO-8859-15", "ISO-8859-1", "ISO-8859-2", "ANSI_X3.4-1968" };

std::string Utf8(unsigned C)
{
  char b[4];
  return std::string(b, Utf8Encode(C, b));
}

// C in Set as iconv's //TRANSLIT writes it under the locale in effect; "?"
// where it gives up.
std::string Translit(iconv_t Cd, unsigned C)
{
  std::string in = Utf8(C);
  char out[64];
  char *i = &in[0], *o = out;
  size_t inLeft = in.size(), outLeft = sizeof(out);
  iconv(Cd, NULL, NULL, NULL, NULL);
  if (iconv(Cd, &i, &inLeft, &o, &outLeft) == (size_t)-1)
     return "?";
  return std::string(out, sizeof(out) - outLeft);
}

std::string Ours(cTargetSet &Set, unsigned C)
{
  std::string in = Utf8(C);
  char out[64];
  size_t safe;
  bool full;
  return std::string(out, Set.Convert(in.data(), in.size(), out, sizeof(out), 0, safe, full));
}

// The C library's transliteration reads the thread's locale; this one is
// in effect while the object lives.
class cScopedLocale {
private:
  locale_t locale;
  locale_t previous;
public:
  explicit cScopedLocale(const char *Name) : locale(newlocale(LC_ALL_MASK, Name, (locale_t)0)), previous((locale_t)0) { if (locale) previous = uselocale(locale); }
  ~cScopedLocale() { if (locale) { uselocale(previous); freelocale(locale); } }
  bool Usable(void) const { return locale != (locale_t)0; }
  };


TEST(StandIns, NoQuestionMarkWhereTheCLibraryHasAStandIn)
{
  cScopedLocale english("en_US.UTF-8");
  if (!english.Usable())
     GTEST_SKIP() << "no en_US.UTF-8 locale to run iconv's //TRANSLIT under";
  for (const char *name : Sets) {
      std::string target = std::string(name) + "//TRANSLIT";
      iconv_t cd = iconv_open(target.c_str(), "UTF-8");
      ASSERT_NE(cd, (iconv_t)-1) << name;
      // the comparison means something only where the C library transliterates
      ASSERT_EQ(Translit(cd, 0x2122), "(TM)") << name;
      cTargetSet &set = cTargetSet::Get(name);
      int theirs = 0, worse = 0, differ = 0;
      std::ostringstream faults;
      for (const auto &r : Ranges) {
          for (unsigned c = r.first; c <= r.last; c++) {
              std::string t = Translit(cd, c), o = Ours(set, c);
              if (t == "?")
                 continue;
              theirs++;
              differ += o != t;
              // "?" or nothing where the C library shows something
              if ((o == "?" || (o.empty() && !t.empty())) && worse++ < 20)
                 faults << " U+" << std::hex << std::uppercase << c << std::dec << " (iconv \"" << t << "\")";
              }
          }
      iconv_close(cd);
      // where the tables weren't made from this machine's C library data
      // (another glibc), a difference is no fault of the converter
      if (worse && !tablecheck::Check().Told())
         GTEST_SKIP() << tablecheck::Check().output;
      std::cout << name << ": iconv shows " << theirs << " characters of the ranges, ours \"?\" for "
                << worse << " of them, another stand-in for " << differ - worse << std::endl;
      EXPECT_EQ(worse, 0) << name << ":" << faults.str();
      EXPECT_GT(theirs, 1000) << name;
      }
}

// Every character of the Basic Multilingual Plane, one at a time, as the
// plain reading of the rules converts it with iconv: the character itself
// where the set has it, else its stand-in or "?". The sets of one byte a
// character are converted by table; the others (GBK, UTF-16) by iconv.
TEST(ByTable, EveryCharacterAsIconvHasIt)
{
  const char *const all[] = { "ISO-8859-15", "ISO-8859-1", "ISO-8859-2", "ANSI_X3.4-1968", "WINDOWS-1252", "KOI8-R", "GBK" };
  for (const char *name : all) {
      cTargetSet &set = cTargetSet::Get(name);
      ASSERT_TRUE(set.Usable()) << name;
      int differ = 0;
      std::ostringstream faults;
      for (unsigned c = 0x21; c < 0x10000; c++) {
          if (c >= 0xD800 && c < 0xE000)
             continue;
          std::string expected = oracle::Field(Utf8(c), 64, false, false, false, name), o = Ours(set, c);
          if (o != expected && differ++ < 10)
             faults << " U+" << std::hex << std::uppercase << c << std::dec << " \"" << o << "\" for \"" << expected << "\"";
          }
      EXPECT_EQ(differ, 0) << name << ":" << faults.str();
      }
}

} // namespace
