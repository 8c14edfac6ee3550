// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's translation lookup: which catalogue a text is found in,
// when it is not translated, and the character set of what comes back.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/own/vdr/i18n.h"
#include "host/own/vdr/tools.h"
#include "support/testutil.h"

namespace {

const char *PoHead =
  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

class HostI18n : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    // de_DE has the plugin's catalogue, de (the language alone) one more
    // text; the same texts under a domain nobody registers; it_IT has a
    // directory but a broken catalogue.
    Catalogue("de_DE", "vdr-fixture",
              "msgctxt \"menu\"\nmsgid \"Select\"\nmsgstr \"Wählen\"\n\n"
              "msgid \"Select\"\nmsgstr \"Auswählen\"\n\n"
              "msgid \"Euro\"\nmsgstr \"€ und ß\"\n");
    Catalogue("de", "vdr-fixture", "msgid \"Only in de\"\nmsgstr \"Nur in de\"\n");
    Catalogue("de_DE", "vdr-unregistered", "msgid \"Select\"\nmsgstr \"Auswählen\"\n");
    ASSERT_EQ(system(("mkdir -p " + dir + "/it_IT/LC_MESSAGES").c_str()), 0);
    ASSERT_TRUE(testutil::WriteFile(dir + "/it_IT/LC_MESSAGES/vdr-fixture.mo", std::string("\xde\x12\x04\x95", 4) + "garbage"));
    I18nInitialize(dir.c_str());
    I18nRegister("fixture");
  }
  void TearDown() override
  {
    cCharSetConv::SetSystemCharacterTable(NULL);
    I18nInitialize(NULL);
  }
  // Compiles Entries with msgfmt into DIR/Locale/LC_MESSAGES/Domain.mo.
  void Catalogue(const std::string &Locale, const std::string &Domain, const std::string &Entries)
  {
    std::string messages = dir + "/" + Locale + "/LC_MESSAGES";
    ASSERT_EQ(system(("mkdir -p " + messages).c_str()), 0);
    std::string po = dir + "/" + Locale + "-" + Domain + ".po";
    ASSERT_TRUE(testutil::WriteFile(po, PoHead + Entries));
    testutil::ProcessResult r = testutil::Run({"/usr/bin/msgfmt", "-c", "-o", messages + "/" + Domain + ".mo", po}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  testutil::TempDir tmp{"deverezu-i18n"};
  std::string dir;
  };

TEST_F(HostI18n, TextsAreFoundInTheLocaleThenInItsLanguage)
{
  struct Case { const char *locale; const char *text; const char *plugin; const char *want; };
  const Case cases[] = {
    { "en_US", "Select", "vdr-fixture", "Select" },            // the default locale has no catalogue
    { "de_DE", "Select", "vdr-fixture", "Auswählen" },         // the entry with a context is not it
    { "de_DE", "Only in de", "vdr-fixture", "Nur in de" },     // de_DE lacks it, de has it
    { "de_DE", "Not in any", "vdr-fixture", "Not in any" },
    { "de_DE", "Select", "vdr-unregistered", "Select" },       // never bound to the directory
    { "de_DE", "Select", NULL, "Select" },                     // the host's own texts: no catalogue here
    { "it_IT", "Select", "vdr-fixture", "Select" },            // a broken catalogue gives nothing
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.locale) + " " + c.text);
      I18nSetLocale(c.locale);
      ASSERT_STREQ(I18nLocale(I18nCurrentLanguage()), c.locale);
      const char *t = I18nTranslate(c.text, c.plugin);
      EXPECT_STREQ(t, c.want);
      if (!strcmp(c.want, c.text)) {
         EXPECT_EQ(t, c.text) << "an untranslated text is returned itself";
         }
      }
}

TEST_F(HostI18n, OnlyALocaleTheDirectoryHasCanBeSet)
{
  // The default first, then what the directory has, in order.
  std::vector<std::string> found;
  for (int i = 0; I18nLocale(i); i++)
      found.push_back(I18nLocale(i));
  EXPECT_EQ(found, (std::vector<std::string>{"en_US", "de", "de_DE", "it_IT"}));
  EXPECT_EQ(I18nLocale(-1), nullptr);
  I18nSetLocale("de_DE");
  I18nSetLocale("fr_FR");   // no such directory: nothing changes
  EXPECT_STREQ(I18nLocale(I18nCurrentLanguage()), "de_DE");
  I18nSetLocale("");
  EXPECT_STREQ(I18nLocale(I18nCurrentLanguage()), "de_DE");
  I18nSetLocale("en_US");   // the default is always there
  EXPECT_STREQ(I18nLocale(I18nCurrentLanguage()), "en_US");
  I18nSetLocale("de_DE");
  I18nInitialize(dir.c_str());  // starts again from the default
  EXPECT_STREQ(I18nLocale(I18nCurrentLanguage()), "en_US");
}

TEST_F(HostI18n, TranslationsComeInTheSystemCharacterSetAndStayValid)
{
  I18nSetLocale("de_DE");
  struct Case { const char *table; const char *want; };
  const Case cases[] = {
    { NULL, "\xe2\x82\xac und \xc3\x9f" },
    { "ISO-8859-15", "\xa4 und \xdf" },
    { "ISO-8859-1", "? und \xdf" },          // no euro sign in Latin-1
    { "ANSI_X3.4-1968", "? und ?" },         // what a host in the C locale shows
  };
  const char *first = I18nTranslate("Euro", "vdr-fixture");
  for (const Case &c : cases) {
      SCOPED_TRACE(c.table ? c.table : "UTF-8");
      cCharSetConv::SetSystemCharacterTable(c.table);
      EXPECT_STREQ(I18nTranslate("Euro", "vdr-fixture"), c.want);
      }
  // A text handed out earlier is still there after other lookups and locales.
  I18nSetLocale("en_US");
  EXPECT_STREQ(first, "\xe2\x82\xac und \xc3\x9f");
}

} // namespace
