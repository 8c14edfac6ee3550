// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Every document of the shared RSS corpus either parses into a clean item
// list or fails with one clean error, in both system character sets; the
// real feeds among them show their texts cleanly.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "feed/encodings.h"
#include "feed/parsebound.h"
#include "feed/parser.h"
#include "feed/transfer.h"
#include "host/own/hoststate.h"
#include "support/memory.h"
#include "support/layoutcheck.h"
#include "support/testutil.h"
#include "support/textoracle.h"
#include "text/namedreferences.h"
#include "text/utf8.h"

namespace {

void Collect(const std::string &Dir, std::vector<std::string> *Files)
{
  for (const std::string &name : testutil::ListDir(Dir)) {
      std::string path = Dir + "/" + name;
      struct stat st;
      if (stat(path.c_str(), &st) != 0)
         continue;
      if (S_ISDIR(st.st_mode))
         Collect(path, Files);
      else if (S_ISREG(st.st_mode) && name.rfind("LICENSE", 0) != 0 && name != "README.md")
         Files->push_back(path);
      }
}

struct Outcome {
  int rc;
  int items;
  };

struct Totals {
  int parsed = 0, failedParse = 0, failedTransfer = 0, items = 0;
  tParseCost most = {};  // the largest of each count over the documents
  };

// Runs a directory tree of documents through DownloadAndParse.
class Documents : public ::testing::Test {
protected:
  virtual std::string Dir(void) const = 0;
  void SetUp() override
  {
    dir = Dir();
    Collect(dir, &files);
    if (files.empty())
       GTEST_SKIP() << "no documents at " << dir << "; skipping";
    std::sort(files.begin(), files.end());
    copyAt.emplace(scratch / "copy.xml");
  }
  void TearDown() override
  {
    cCharSetConv::SetSystemCharacterTable(nullptr);
    Parser.items.Clear();
  }

  // Parses every document and checks the per-document invariants; returns
  // the outcome per file.
  void RunAll(bool Utf8System, Totals *Sums, std::map<std::string, Outcome> *Outcomes)
  {
    for (const std::string &path : files) {
        std::string rel = path.substr(dir.size() + 1);
        SCOPED_TRACE(rel);
        struct stat st;
        stat(path.c_str(), &st);
        log.Lines.clear();
        int rc = Parser.DownloadAndParse(testutil::FileUrl(path).c_str());
        if (rc != -2) {
           tParseCost c = LastParseCost();
           Sums->most.milliseconds = std::max(Sums->most.milliseconds, c.milliseconds);
           Sums->most.attributeDeclarations = std::max(Sums->most.attributeDeclarations, c.attributeDeclarations);
           Sums->most.defaultedAttributes = std::max(Sums->most.defaultedAttributes, c.defaultedAttributes);
           Sums->most.items = std::max(Sums->most.items, c.items);
           Sums->most.storedBytes = std::max(Sums->most.storedBytes, c.storedBytes);
           Sums->most.openElements = std::max(Sums->most.openElements, c.openElements);
           }
        std::vector<std::string> errors = log.Texts(LOG_ERR);
        if (rc == 0) {
           Sums->parsed++;
           EXPECT_TRUE(errors.empty()) << errors[0];
           }
        else if (rc == -3) {
           Sums->failedParse++;
           ASSERT_EQ(errors.size(), 1u);
           EXPECT_EQ(errors[0].rfind("Deverezu: cParser::DownloadAndParse(): Parse error at line ", 0), 0u) << errors[0];
           }
        else if (rc == -2) {
           // Only a document that cannot be transferred: one over the size limit.
           Sums->failedTransfer++;
           EXPECT_GT(st.st_size, MaxBodyLength);
           ASSERT_EQ(errors.size(), 1u);
           EXPECT_EQ(errors[0], "Deverezu: cParser::DownloadAndParse(): couldn't download the stream");
           }
        else {
           ADD_FAILURE() << "return code " << rc;
           }
        int n = 0;
        for (const cItem *it = Parser.items.First(); it; it = Parser.items.Next(it), n++) {
            struct Field {
              const char *name, *text;
              size_t room;
              } fields[] = {
                  {"date", it->GetDate(), cItem::DateRoom},
                  {"title", it->GetTitle(), cItem::TitleRoom},
                  {"link", it->GetLink(), cItem::LinkRoom},
                  {"description", it->GetDescription(), cItem::DescriptionRoom},
              };
            for (const Field &f : fields) {
                ASSERT_NE(f.text, nullptr) << f.name;
                EXPECT_LT(strlen(f.text), f.room) << f.name << " of item " << n;
                if (Utf8System) {
                   EXPECT_TRUE(Utf8Valid(f.text)) << f.name << " of item " << n << ": " << f.text;
                   }
                }
            EXPECT_NE(it->GetTitle()[0], 0) << "item " << n << " listed without a title";
            }
        EXPECT_EQ(n, Parser.items.Count());
        Sums->items += n;
        (*Outcomes)[rel] = Outcome{rc, n};
        }
  }

  std::string dir;
  std::vector<std::string> files;
  testutil::TempDir scratch{"deverezu-robust"};
  std::optional<testutil::CopyFileAt> copyAt;
  // Debug level: the channel and setter log formatting runs on every text too.
  testutil::LogCapture log{3};
  };

class Corpus : public Documents {
  // Absent in a clone outside our CI: the test then says so and skips.
  std::string Dir(void) const override { return testutil::CorpusPath(); }
  };

TEST_F(Corpus, EveryDocumentParsesOrFailsCleanly)
{
  Totals utf8;
  cCharSetConv::SetSystemCharacterTable(nullptr);
  std::map<std::string, Outcome> a, b;
  RunAll(true, &utf8, &a);
  printf("corpus (UTF-8 system): %zu documents, %d parsed, %d failed with -3, %d failed with -2, %d items\n",
         files.size(), utf8.parsed, utf8.failedParse, utf8.failedTransfer, utf8.items);

  // No real document comes near a bound of the parse: each is a tenth of
  // the bound at most, the time (debug lines on) a quarter.
  const tParseCost &most = utf8.most;
  printf("corpus, the most any document cost: %d ms, %u attributes declared, %u from defaults, %u items, "
         "%u bytes stored, %u elements open\n",
         most.milliseconds, most.attributeDeclarations, most.defaultedAttributes, most.items, most.storedBytes,
         most.openElements);
  EXPECT_LE(most.milliseconds, MaxParseMilliseconds / 4);
  EXPECT_LE(most.attributeDeclarations, MaxAttributeDeclarations / 10);
  EXPECT_LE(most.defaultedAttributes, MaxDefaultedAttributes / 10);
  EXPECT_LE(most.items, MaxItems / 10);
  EXPECT_LE(most.storedBytes, MaxStoredBytes / 10);
  EXPECT_LE(most.openElements, MaxOpenElements / 10);

  // Pinned: a change here is a change in behaviour to look at.
  EXPECT_EQ(utf8.parsed, 664);
  EXPECT_EQ(utf8.failedParse, 273);
  EXPECT_EQ(utf8.failedTransfer, 1);
  EXPECT_EQ(utf8.items, 1051);

  // The system character set changes the texts, never what is listed.
  Totals latin;
  cCharSetConv::SetSystemCharacterTable("ISO-8859-15");
  RunAll(false, &latin, &b);
  printf("corpus (ISO-8859-15 system): %d parsed, %d failed with -3, %d items\n", latin.parsed, latin.failedParse,
         latin.items);
  for (const auto &[rel, outcome] : a) {
      EXPECT_EQ(b[rel].rc, outcome.rc) << rel;
      EXPECT_EQ(b[rel].items, outcome.items) << rel;
      }
  Parser.items.Clear();
  EXPECT_TRUE(testutil::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
}

// --- What the real feeds show ------------------------------------------------------------

// The raw texts of a document's item titles and descriptions as Expat reads
// them, in the document's own encoding as the parser reads it (else none).
struct RawTexts {
  std::vector<std::string> texts;
  std::vector<std::string> descriptions;
  std::vector<std::string> stack;
  std::string data;
  };

void XMLCALL RawStart(void *U, const XML_Char *Name, const XML_Char **)
{
  RawTexts *r = static_cast<RawTexts *>(U);
  r->stack.push_back(Name);
  r->data.clear();
}

void XMLCALL RawEnd(void *U, const XML_Char *Name)
{
  RawTexts *r = static_cast<RawTexts *>(U);
  std::string name = Name;
  r->stack.pop_back();
  // Fields match by prefix, as the parser matches them ("descriptionApp").
  auto starts = [&](const char *keyword) { return name.rfind(keyword, 0) == 0; };
  bool inItem = !r->stack.empty() && r->stack.back().rfind("item", 0) == 0;
  bool title = starts("title");
  if (inItem && (title || starts("description") || starts("content:encoded"))) {
     r->texts.push_back(r->data);
     if (!title)
        r->descriptions.push_back(r->data);
     }
  r->data.clear();
}

void XMLCALL RawData(void *U, const XML_Char *Data, int Length)
{
  static_cast<RawTexts *>(U)->data.append(Data, size_t(Length));
}

// The encoding a document is read right in: UTF-8 where it declares a Latin
// set (these spellings are the corpus's) over UTF-8 bytes, else null (as it
// says); Fallback for a second try where that fails and it declares none.
const char *ReadRightAs(const std::string &Body)
{
  size_t d = Body.find("encoding=");
  std::string declared;
  if (d != std::string::npos && d < Body.find("?>") && d + 10 < Body.size())
     declared = Body.substr(d + 10, Body.find(Body[d + 9], d + 10) - d - 10);
  for (char &c : declared)
      c = char(tolower((unsigned char)c));
  bool latin = declared == "iso-8859-1" || declared == "iso-8859-15" || declared == "windows-1252" || declared == "us-ascii";
  bool beyondAscii = std::any_of(Body.begin(), Body.end(), [](char c) { return (unsigned char)c >= 0x80; });
  return latin && beyondAscii && Utf8Valid(Body.c_str()) ? "UTF-8" : nullptr;
}

RawTexts ReadRaw(const std::string &Path)
{
  std::string body;
  testutil::ReadFile(Path, &body);
  size_t start = body.find('<');  // white space before the declaration
  if (start == std::string::npos)
     return RawTexts();
  // as it says; a document that declares nothing and fails, in windows-1252
  // (the English OSD's fallback)
  bool undeclared = body.compare(start, 5, "<?xml") != 0 || body.find("encoding=") > body.find("?>");
  for (const char *as : {ReadRightAs(body), undeclared ? "windows-1252" : nullptr}) {
      RawTexts r;
      XML_Parser p = XML_ParserCreate(as);
      XML_SetUserData(p, &r);
      XML_SetElementHandler(p, RawStart, RawEnd);
      XML_SetCharacterDataHandler(p, RawData);
      XML_SetUnknownEncodingHandler(p, UnknownEncodingHandler, nullptr);
      bool ok = XML_Parse(p, body.data() + start, int(body.size() - start), 1) == XML_STATUS_OK;
      XML_ParserFree(p);
      if (ok)
         return r;
      if (!undeclared)
         break;
      }
  return RawTexts();
}

// Mojibake of UTF-8 read as Latin-1: an "Ã" followed by a character of
// U+0080..U+00BF, or by one windows-1252 has at 0x80..0x9F.
bool Mojibake(const std::string &S)
{
  for (size_t i = S.find("\xC3\x83"); i != std::string::npos; i = S.find("\xC3\x83", i + 1)) {
      unsigned next = 0;
      size_t n = i + 2 < S.size() ? Utf8StrictLength((const unsigned char *)S.data() + i + 2, S.size() - i - 2) : 0;
      if (n)
         next = Utf8Decode((const unsigned char *)S.data() + i + 2, n);
      if (next >= 0x80 && next <= 0xBF)
         return true;
      for (unsigned short w : Windows1252High)
          if (next == w && next > 0xFF)
             return true;
      }
  return false;
}

bool IsAsciiLetter(char C)
{
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Words that stand on either side of a block boundary in Raw (a run of tags
// with a block element or br among them): they must not show glued.
std::vector<std::string> GluedForms(const std::string &Raw)
{
  static const std::set<std::string> blocks = {"p", "div", "li", "ul", "ol", "br", "h1", "h2", "h3", "h4",
                                               "h5", "h6", "tr", "table", "blockquote", "dd", "dt"};
  std::vector<std::string> forms;
  for (size_t i = 1; i < Raw.size(); i++) {
      if (Raw[i] != '<' || !IsAsciiLetter(Raw[i - 1]))
         continue;
      size_t b = i;
      while (b > 0 && IsAsciiLetter(Raw[b - 1]))
            b--;
      size_t j = i;
      bool boundary = false;
      while (j < Raw.size() && Raw[j] == '<') {
            size_t k = Raw.find('>', j);
            if (k == std::string::npos)
               break;
            size_t n = j + 1 + (j + 1 < Raw.size() && Raw[j + 1] == '/');
            std::string name;
            while (n < k && (isalnum((unsigned char)Raw[n])))
                  name += char(tolower((unsigned char)Raw[n++]));
            boundary = boundary || blocks.count(name);
            j = k + 1;
            while (j < Raw.size() && isspace((unsigned char)Raw[j]))
                  j++;
            }
      size_t e = j;
      while (e < Raw.size() && IsAsciiLetter(Raw[e]))
            e++;
      std::string glued = Raw.substr(b, i - b) + Raw.substr(j, e - j);
      if (boundary && e > j && Raw.find(glued) == std::string::npos)
         forms.push_back(glued);
      }
  return forms;
}

std::vector<std::string> Words(const std::string &S)
{
  std::vector<std::string> w;
  std::istringstream in(S);
  for (std::string word; in >> word;)
      w.push_back(word);
  return w;
}

// Whether the shown description Shown (its mark taken off) is, word by word,
// the start of the full text's rendering: no piece left out in between.
bool StartOf(std::string Shown, const std::string &Full)
{
  if (testutil::EndsWithCutMark(Shown))
     Shown.resize(Shown.size() - testutil::CutMark.size());
  std::vector<std::string> s = Words(Shown), f = Words(oracle::Strip(Full, false));
  if (s.size() > f.size())
     return false;
  for (size_t i = 0; i < s.size(); i++) {
      if (s[i] != f[i] && !(i + 1 == s.size() && f[i].compare(0, s[i].size(), s[i]) == 0)) {
         return false;
         }
      }
  return true;
}

// A character reference in a shown text, unless the feed wrote it escaped.
std::string LiteralReference(const std::string &Shown, const std::string &AllRaw)
{
  for (size_t i = Shown.find('&'); i != std::string::npos; i = Shown.find('&', i + 1)) {
      size_t semi = Shown.find(';', i);
      if (semi == std::string::npos || semi - i > 33)
         continue;
      std::string body = Shown.substr(i + 1, semi - i - 1);
      bool numeric = body.size() > 1 && body[0] == '#' &&
                     body.find_first_not_of("0123456789xXabcdefABCDEF", 1) == std::string::npos;
      bool named = false;
      for (unsigned r = 0; r < NamedReferenceCount && !named; r++)
          named = body == std::string(NamedReferenceText + NamedReferences[r].offset, NamedReferences[r].nameLength);
      if ((numeric || named) && AllRaw.find("&amp;" + body + ";") == std::string::npos)
         return "&" + body + ";";
      }
  return "";
}

// Tag text in a shown text: more tag openings ('<' and a letter, or "</"
// and a letter) than the raw text has escaped ones ("&lt;").
bool TagText(const std::string &Shown, const std::string &Raw)
{
  auto count = [](const std::string &s, const std::string &open) {
    size_t n = 0;
    for (size_t i = s.find(open); i != std::string::npos; i = s.find(open, i + 1)) {
        size_t k = i + open.size();
        if (open == "<") {
           k += k < s.size() && s[k] == '/';
           if (k >= s.size() || !IsAsciiLetter(s[k]))
              continue;
           }
        n++;
        }
    return n;
    };
  return count(Shown, "<") > count(Raw, "&lt;") + count(Raw, "&#60;");
}

// The text of Raw from I to the next tag named in Ends (start or end tag,
// lower case), its tags taken out: whether it has a letter or digit.
bool SegmentHasText(const std::string &Lower, size_t I, const std::vector<std::string> &Ends)
{
  size_t stop = Lower.size();
  for (const std::string &e : Ends) {
      for (const std::string &open : {"<" + e, "</" + e}) {
          for (size_t k = Lower.find(open, I); k != std::string::npos && k < stop; k = Lower.find(open, k + 1)) {
              char after = k + open.size() < Lower.size() ? Lower[k + open.size()] : '>';
              if (after == '>' || after == ' ' || after == '/' || after == '\n' || after == '\t') {
                 stop = k;
                 break;
                 }
              }
          }
      }
  bool inTag = false;
  for (size_t k = I; k < stop; k++) {
      if (Lower[k] == '<')
         inTag = true;
      else if (Lower[k] == '>')
         inTag = false;
      else if (!inTag && isalnum((unsigned char)Lower[k]))
         return true;
      }
  return false;
}

// How many elements named in Names start in Raw with text of their own
// before the next of Ends.
int ElementsWithText(const std::string &Raw, const std::vector<std::string> &Names, const std::vector<std::string> &Ends)
{
  std::string lower = Raw;
  for (char &c : lower)
      c = char(tolower((unsigned char)c));
  int n = 0;
  for (const std::string &name : Names) {
      for (size_t k = lower.find("<" + name); k != std::string::npos; k = lower.find("<" + name, k + 1)) {
          size_t e = k + 1 + name.size();
          if (e < lower.size() && (lower[e] == '>' || lower[e] == ' ') && lower.find('>', e) != std::string::npos)
             n += SegmentHasText(lower, lower.find('>', e) + 1, Ends);
          }
      }
  return n;
}

bool HasTagStart(const std::string &Raw)
{
  for (size_t i = Raw.find('<'); i != std::string::npos && i + 1 < Raw.size(); i = Raw.find('<', i + 1)) {
      if (IsAsciiLetter(Raw[i + 1]) || Raw[i + 1] == '/' || Raw[i + 1] == '!')
         return true;
      }
  return false;
}

// Whether the raw description has two paragraphs of text: two paragraph
// elements with text of their own, or, without any tag, a blank line
// between two lines of text.
bool HasParagraphs(const std::string &Raw)
{
  if (!HasTagStart(Raw)) {
     for (size_t i = 0; i < Raw.size(); i++) {  // a letter or digit, white space with two line breaks, another
         if (!isalnum((unsigned char)Raw[i]))
            continue;
         size_t k = i + 1;
         int breaks = 0;
         for (; k < Raw.size() && isspace((unsigned char)Raw[k]); k++)
             breaks += Raw[k] == '\n';
         if (breaks >= 2 && k < Raw.size() && isalnum((unsigned char)Raw[k]))
            return true;
         }
     return false;
     }
  static const std::vector<std::string> paragraphs = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote"};
  return ElementsWithText(Raw, paragraphs, paragraphs) >= 2;
}

// Whether the raw description has a list item with text of its own.
bool HasListItems(const std::string &Raw)
{
  return ElementsWithText(Raw, {"li"}, {"li", "ul", "ol"}) > 0;
}

// Whether a line of Shown starts with a list marker.
bool HasMarker(const std::string &Shown)
{
  for (size_t line = 0; line < Shown.size(); line = Shown.find('\n', line) + 1) {
      if (Shown.compare(line, 4, "\xE2\x80\xA2 ") == 0)
         return true;
      size_t digits = line;
      while (digits < Shown.size() && isdigit((unsigned char)Shown[digits]))
            digits++;
      if (digits > line && Shown.compare(digits, 2, ". ") == 0)
         return true;
      if (Shown.find('\n', line) == std::string::npos)
         break;
      }
  return false;
}

// Whether Path's bytes hold a pre element, written or escaped.
bool HoldsPre(const std::string &Path)
{
  std::string body;
  testutil::ReadFile(Path, &body);
  for (char &c : body)
      c = char(tolower((unsigned char)c));
  return body.find("<pre") != std::string::npos || body.find("&lt;pre") != std::string::npos;
}

TEST(RealFeeds, ShowTheirTextsCleanly)
{
  std::vector<std::string> files;
  Collect(testutil::CorpusPath("real"), &files);
  if (files.empty())
     GTEST_SKIP() << "no real feeds at " << testutil::CorpusPath("real") << "; skipping";
  files.push_back(std::string(SOURCE_DIR) + "/samples/dozovid-bote.xml");
  std::sort(files.begin(), files.end());
  testutil::TempDir scratch{"deverezu-robust"};
  testutil::CopyFileAt copyAt(scratch / "copy.xml");
  testutil::LogCapture log(0);
  int shown = 0, withRaw = 0, descriptions = 0, unmarked = 0, mojibakeChecked = 0, paragraphed = 0, listed = 0;
  for (const char *set : {static_cast<const char *>(nullptr), "ISO-8859-15"}) {
      cCharSetConv::SetSystemCharacterTable(set);
      for (const std::string &path : files) {
          SCOPED_TRACE(path + (set ? " (ISO-8859-15)" : ""));
          RawTexts raw = set ? RawTexts() : ReadRaw(path);
          bool mayIndent = HoldsPre(path);
          bool rawMojibake = false;
          for (const std::string &t : raw.texts)
              rawMojibake = rawMojibake || Mojibake(t);
          std::string allRaw;
          std::vector<std::string> glued;
          for (const std::string &t : raw.texts) {
              allRaw += t + "\n";
              for (const std::string &g : GluedForms(t))
                  glued.push_back(g);
              }
          if (Parser.DownloadAndParse(testutil::FileUrl(path).c_str()) != 0)
             continue;
          withRaw += !raw.texts.empty() && Parser.items.Count() > 0;
          for (const cItem *it = Parser.items.First(); it; it = Parser.items.Next(it)) {
              for (const std::string &text : {std::string(it->GetTitle()), std::string(it->GetDescription())}) {
                  shown++;
                  EXPECT_EQ(layoutcheck::LayoutFault(text, mayIndent), "") << text;
                  if (set)
                     continue;
                  EXPECT_EQ(LiteralReference(text, allRaw), "") << text;
                  EXPECT_FALSE(TagText(text, allRaw)) << text;
                  if (!raw.texts.empty() && !rawMojibake) {
                     mojibakeChecked++;
                     EXPECT_FALSE(Mojibake(text)) << "mojibake: " << text;
                     }
                  for (const std::string &g : glued)
                      EXPECT_EQ(text.find(g), std::string::npos) << "glued: " << g << " in " << text;
                  }
              // A description the parser cut ends with the mark; one that
              // doesn't while its raw text is over the collection limit comes
              // from a parser that doesn't say so, and isn't checked.
              std::string d = it->GetDescription();
              if (set || d.empty() || raw.descriptions.empty())
                 continue;
              bool marked = testutil::EndsWithCutMark(d);
              bool whole = false, over = false;
              for (const std::string &full : raw.descriptions) {
                  whole = whole || StartOf(d, full);
                  over = over || full.size() > 16383;
                  }
              if (!marked && over && !whole) {
                 unmarked++;
                 continue;
                 }
              descriptions++;
              EXPECT_TRUE(whole) << "a piece left out: " << d;
              // Its structure: paragraphs set apart, list items with markers,
              // unless the cut came before them.
              for (const std::string &full : raw.descriptions) {
                  if (!StartOf(d, full))
                     continue;
                  if (HasParagraphs(full)) {
                     paragraphed++;
                     EXPECT_TRUE(d.find("\n\n") != std::string::npos || marked) << "paragraphs run together: " << d;
                     }
                  if (HasListItems(full)) {
                     listed++;
                     EXPECT_TRUE(HasMarker(d) || marked) << "list items without markers: " << d;
                     }
                  break;
                  }
              }
          }
      }
  cCharSetConv::SetSystemCharacterTable(nullptr);
  Parser.items.Clear();
  printf("real feeds: %zu documents, %d texts shown, %d documents also read by Expat alone, %d descriptions "
         "checked for holes, %d cut without the mark and not checked, %d texts checked for mojibake, %d with "
         "paragraphs, %d with list items\n", files.size(), shown, withRaw, descriptions, unmarked, mojibakeChecked,
         paragraphed, listed);
  // Pinned, so that the structure checks above never pass by checking
  // nothing: a change here is a change in behaviour to look at.
  EXPECT_EQ(paragraphed, 334);
  EXPECT_EQ(listed, 100);
}

} // namespace
