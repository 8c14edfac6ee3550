// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The message catalogues in po/: one for each OSD language VDR ships, and
// each one compiles with msgfmt's checks, translates every text the sources
// mark (as "make i18n" extracts them), keeps the formats and names in them,
// and has a header naming its language, UTF-8 and its plural forms.
#include <string.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/impressum.h"
#include "support/blocks.h"
#include "support/testutil.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The languages of VDR's own OSD, as its catalogues vdr.mo name them.
const std::set<std::string> VdrLanguages = {
  "ar", "ca_ES", "cs_CZ", "da_DK", "de_DE", "el_GR", "es_ES", "et_EE", "fi_FI", "fr_FR",
  "hr_HR", "hu_HU", "it_IT", "lt_LT", "mk_MK", "nl_NL", "nn_NO", "pl_PL", "pt_PT", "ro_RO",
  "ru_RU", "sk_SK", "sl_SI", "sr_RS", "sv_SE", "tr_TR", "uk_UA", "zh_CN",
};

// Names that stay as they are in every language.
const char *const KeptNames[] = { "Deverezu", "Dozovid", "deverezu.conf" };

// The locales of our catalogues: LL_CC for each po/LL_CC.po.
std::set<std::string> OurLocales(void)
{
  std::set<std::string> locales;
  for (const std::string &name : testutil::ListDir(std::string(SOURCE_DIR) + "/po"))
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".po") == 0)
         locales.insert(name.substr(0, name.size() - 3));
  return locales;
}

// The locales VDR's own catalogues are installed for in this system.
std::set<std::string> VdrsLocales(void)
{
  std::set<std::string> locales;
  for (const std::string &name : testutil::ListDir("/usr/share/locale"))
      if (access(("/usr/share/locale/" + name + "/LC_MESSAGES/vdr.mo").c_str(), F_OK) == 0)
         locales.insert(name);
  return locales;
}

// msgid -> msgstr of a PO text as gettext's tools write it; the header is
// the entry "". Comments, contexts and plural forms are passed over.
typedef std::map<std::string, std::string> tMessages;

// The string of a PO line, its text from the quote at At to the line's last
// quote, with the escapes undone.
std::string Literal(const std::string &Line, size_t At)
{
  return testutil::Unescape(Line.substr(At + 1, Line.rfind('"') - At - 1));
}

tMessages ReadPo(const std::string &Text)
{
  tMessages messages;
  std::string id, *into = nullptr;
  size_t at = 0;
  while (at < Text.size()) {
        size_t end = Text.find('\n', at);
        if (end == std::string::npos)
           end = Text.size();
        std::string line = Text.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 7, "msgid \"") == 0) {
           id = Literal(line, 6);
           into = &id;
           }
        else if (line.compare(0, 8, "msgstr \"") == 0) {
           into = &messages[id];
           *into = Literal(line, 7);
           }
        else if (!line.empty() && line[0] == '"' && into)
           *into += Literal(line, 0);
        else
           into = nullptr;
        }
  return messages;
}

// The texts the sources mark for translation, as "make i18n" extracts them.
std::vector<std::string> SourceTexts(const testutil::TempDir &Tmp)
{
  const std::string pot = Tmp / "all.pot";
  const std::string script =
    std::string("cd '") + SOURCE_DIR + "' && "
    "xgettext -C --no-wrap -k -ktrDeverezu -ktrNOOP --from-code=UTF-8 -o '" + pot + "' "
    "plugin/*.cpp feed/*.cpp text/*.cpp feedlist/*.cpp menus/*.cpp";
  testutil::ProcessResult r = testutil::Run({"/bin/sh", "-c", script}, Tmp.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> texts;
  for (const auto &m : ReadPo(testutil::ReadFile(pot)))
      if (!m.first.empty())
         texts.push_back(m.first);
  return texts;
}

// The printf conversions of Text in order ("%s", "%-3d", ...; "%%" is none).
std::vector<std::string> Conversions(const std::string &Text)
{
  std::vector<std::string> found;
  for (size_t i = Text.find('%'); i != std::string::npos; i = Text.find('%', i)) {
      size_t end = Text.find_first_not_of("0123456789.-+ #'$*hlLqjzt", i + 1);
      if (end == std::string::npos)
         break;
      if (Text[end] != '%')
         found.push_back(Text.substr(i, end + 1 - i));
      i = end + 1;
      }
  return found;
}

std::string HeaderField(const std::string &Header, const std::string &Name)
{
  size_t at = Header.find(Name + ": ");
  if (at == std::string::npos || (at > 0 && Header[at - 1] != '\n'))
     return "";
  at += Name.size() + 2;
  return Header.substr(at, Header.find('\n', at) - at);
}

// Runs one of gettext's tools, found in PATH, with Args.
testutil::ProcessResult Tool(const std::vector<std::string> &Args, const testutil::TempDir &Tmp)
{
  std::vector<std::string> argv = { "/bin/sh", "-c", "exec \"$@\"", "sh" };
  argv.insert(argv.end(), Args.begin(), Args.end());
  return testutil::Run(argv, Tmp.Path());
}

// What is wrong with the catalogue Po for Locale ("fr_FR") against the
// source texts Texts, one line per fault; none when it is fine.
std::vector<std::string> Faults(const std::string &Po, const std::string &Locale,
                                const std::vector<std::string> &Texts, const testutil::TempDir &Tmp)
{
  const std::string mo = Tmp / "check.mo", back = Tmp / "check.po";
  testutil::ProcessResult r = Tool({"msgfmt", "-c", "-o", mo, Po}, Tmp);
  if (r.status != 0)
     return { "msgfmt -c: " + r.err };
  r = Tool({"msgunfmt", "--no-wrap", "-o", back, mo}, Tmp);
  if (r.status != 0)
     return { "msgunfmt: " + r.err };
  // What msgfmt compiled: fuzzy and empty translations are left out.
  tMessages messages = ReadPo(testutil::ReadFile(back));

  std::vector<std::string> faults;
  const std::string language = Locale.substr(0, Locale.find('_'));
  const bool german = language == "de";
  const std::string header = messages[""];
  const std::string named = HeaderField(header, "Language");
  if (named != Locale && named != language)
     faults.push_back("Language is '" + named + "', not " + Locale + " or " + language);
  if (HeaderField(header, "Content-Type") != "text/plain; charset=UTF-8")
     faults.push_back("not UTF-8: " + HeaderField(header, "Content-Type"));
  if (HeaderField(header, "Plural-Forms").compare(0, 9, "nplurals=") != 0)
     faults.push_back("no Plural-Forms");

  for (const std::string &text : Texts)
      if (!messages.count(text))
         faults.push_back("not translated: " + text);
  std::map<std::string, std::string> translatedFrom;  // a translation -> its first text
  for (const auto &m : messages) {
      const std::string &id = m.first, &str = m.second;
      if (id.empty())
         continue;
      // The viewer couldn't tell the two apart.
      auto seen = translatedFrom.emplace(str, id);
      if (!seen.second)
         faults.push_back("one translation for two texts: " + seen.first->second + " and " + id);
      if (Conversions(id) != Conversions(str))
         faults.push_back("format not kept: " + id);
      for (const char *name : KeptNames)
          if (id.find(name) != std::string::npos && str.find(name) == std::string::npos)
             faults.push_back(std::string("name ") + name + " not kept: " + id);
      // A legal text needs a lawyer's translation: outside German it stays English.
      if (id == Impressum) {
         if (german == (str == id))
            faults.push_back(german ? "the legal notice is not in German" : "the legal notice is not in English");
         }
      else if (str == id && id != "Deverezu" && !(german && id.find("Impressum") != std::string::npos))
         faults.push_back("left in English: " + id);
      }
  return faults;
}

TEST(Catalogues, OneForEachOsdLanguageVdrShips)
{
  std::set<std::string> ours = OurLocales();
  EXPECT_EQ(ours, VdrLanguages);
  // Where VDR is installed: none of the languages of its catalogues is missing.
  for (const std::string &locale : VdrsLocales())
      EXPECT_TRUE(ours.count(locale)) << "VDR shows its OSD in " << locale;
}

TEST(Catalogues, EachCompilesTranslatesEveryTextAndKeepsFormatsAndNames)
{
  testutil::TempDir tmp("deverezu-catalogue");
  ASSERT_FALSE(tmp.Path().empty());
  std::vector<std::string> texts = SourceTexts(tmp);
  // What was extracted: the texts of all three menus and the plugin object.
  for (const char *text : {"Select Deverezu item", "Deverezu item", "Deverezu-Impressum",
                           "Loading Deverezu items ...", "Show the new feeds around the Dozovid"})
      EXPECT_THAT(texts, Contains(text));
  EXPECT_THAT(texts, Contains(Impressum));

  std::set<std::string> locales = OurLocales();
  ASSERT_FALSE(locales.empty());
  for (const std::string &locale : locales) {
      SCOPED_TRACE(locale);
      EXPECT_THAT(Faults(std::string(SOURCE_DIR) + "/po/" + locale + ".po", locale, texts, tmp), IsEmpty());
      }
}

// The check above on a good catalogue broken in one place each time.
TEST(Catalogues, TheCheckFindsEveryKindOfFault)
{
  testutil::TempDir tmp("deverezu-catalogue");
  ASSERT_FALSE(tmp.Path().empty());
  std::vector<std::string> texts = SourceTexts(tmp);
  const std::string good = testutil::ReadFile(std::string(SOURCE_DIR) + "/po/fr_FR.po");
  const std::string unknown = "msgid \"Unknown error!\"\nmsgstr \"Erreur inconnue !\"\n";
  ASSERT_THAT(good, HasSubstr(unknown));
  ASSERT_TRUE(testutil::WriteFile(tmp / "good.po", good));
  ASSERT_THAT(Faults(tmp / "good.po", "fr_FR", texts, tmp), IsEmpty());

  struct Case { const char *locale; std::string from, to, fault; };
  const Case cases[] = {
    { "fr_FR", unknown, "#, fuzzy\n" + unknown, "not translated: Unknown error!" },
    { "fr_FR", unknown, "msgid \"Unknown error!\"\nmsgstr \"\"\n", "not translated: Unknown error!" },
    { "fr_FR", unknown, "", "not translated: Unknown error!" },
    { "fr_FR", unknown, "msgid \"Unknown error!\"\nmsgstr \"Unknown error!\"\n", "left in English: Unknown error!" },
    { "fr_FR", unknown, unknown + "\nmsgid \"%d of %s\"\nmsgstr \"%s sur %d\"\n", "format not kept: %d of %s" },
    { "fr_FR", "Impossible d'analyser les articles", "Impossible de télécharger les articles",
      "one translation for two texts: Can't download Deverezu item! and Can't parse Deverezu item!" },
    { "fr_FR", "de configuration deverezu.conf", "de configuration", "name deverezu.conf not kept" },
    { "fr_FR", "articles Deverezu ...", "articles ...", "name Deverezu not kept" },
    { "fr_FR", "msgstr \"\"\n\"Responsible for", "msgstr \"\"\n\"Responsable du", "the legal notice is not in English" },
    { "de_DE", "", "", "the legal notice is not in German" },
    { "de_DE", "", "", "Language is 'fr', not de_DE or de" },
    { "fr_FR", "charset=UTF-8", "charset=ISO-8859-1", "not UTF-8: text/plain; charset=ISO-8859-1" },
    { "fr_FR", "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n", "", "no Plural-Forms" },
    { "fr_FR", "Erreur inconnue !\"", "Erreur inconnue !\\n\"", "msgfmt -c: " },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.fault);
      std::string broken = good;
      size_t at = broken.find(c.from);
      ASSERT_NE(at, std::string::npos);
      broken.replace(at, c.from.size(), c.to);
      ASSERT_TRUE(testutil::WriteFile(tmp / "broken.po", broken));
      std::vector<std::string> faults = Faults(tmp / "broken.po", c.locale, texts, tmp);
      EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                              [&](const std::string &f) { return f.find(c.fault) != std::string::npos; }))
        << ::testing::PrintToString(faults);
      }
}

} // namespace
