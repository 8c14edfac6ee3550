// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The hostile documents, built from fixed patterns: the same bytes on every run.
#include "support/hostile.h"

namespace hostile {

namespace {

const size_t kBodyLimit = 1048576;
const char kAborted[] = "parsing aborted";
const char kAmplified[] = "limit on input amplification factor (from DTD and entities) breached";

std::string Repeat(const std::string &S, int N) {
  std::string r;
  r.reserve(S.size() * N);
  for (int i = 0; i < N; i++)
    r += S;
  return r;
}

// "<!ENTITY Name "&Inner;" ten times">": each level ten times the one below.
std::string TenfoldEntity(const std::string &Name, const std::string &Inner) {
  return "<!ENTITY " + Name + " \"" + Repeat("&" + Inner + ";", 10) + "\">\n";
}

// An attribute list declaring Count attributes of item, each with a default.
std::string AttributeDefaults(int Count) {
  std::string d = "<!ATTLIST item";
  for (int i = 0; i < Count; i++)
    d += " a" + std::to_string(i) + " CDATA \"v\"";
  return d + ">\n";
}

// A document of Dtd (an internal subset), then a channel of Head and Unit
// (if any) as often as fits in the body limit.
std::string Fill(const std::string &Dtd, const std::string &Head, const std::string &Unit) {
  std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n" + Dtd + "]>\n<rss version=\"2.0\"><channel>" + Head;
  const std::string tail = "</channel></rss>\n";
  while (!Unit.empty() && doc.size() + Unit.size() + tail.size() <= kBodyLimit)
    doc += Unit;
  return doc + tail;
}

// A comment that makes the document's own bytes nearly all of its limit, so
// entities have to expand it by a large factor, not just past a threshold.
std::string Padding(size_t Bytes) {
  return "<!--" + std::string(Bytes, ' ') + "-->";
}

}  // namespace

std::vector<Document> Documents() {
  std::vector<Document> d;
  // Ten thousand defaults for every item: Expat adds them to each item and
  // compares each declaration with those before it.
  d.push_back({"AttributeDefaults", Fill(AttributeDefaults(10000), "", "<item/>"), -3, kAborted,
               "Deverezu: cParser::DownloadAndParse(): the DTD declares more than 1000 attributes", 0, 2, 64});
  // The same in Latin-1 without saying so: stopped, it is not read again
  // in another encoding.
  d.push_back({"AttributeDefaultsUndeclaredLatin1", Fill(AttributeDefaults(10000), "<title>Caf\xE9</title>", "<item/>"),
               -3, kAborted, "Deverezu: cParser::DownloadAndParse(): the DTD declares more than 1000 attributes", 0, 2,
               64});
  // As many defaults as may be declared, on every one of many items.
  d.push_back({"AttributeDefaultsOnEveryItem", Fill(AttributeDefaults(1000), "", "<item><title>x</title></item>"),
               -3, kAborted, "Deverezu: cParser::DownloadAndParse(): the DTD's defaults add more than 100000 attributes",
               100, 2, 64});
  // A thousand items an entity, three thousand times, behind a comment that
  // keeps the expansion within Expat's default factor.
  const std::string items = "<!ENTITY i \"<item><title>a</title></item>\">\n" + TenfoldEntity("j", "i") +
                            TenfoldEntity("k", "j") + TenfoldEntity("l", "k");
  const std::string refs = Repeat("&l;", 3000);
  d.push_back({"EntityMadeItems", Fill(items, Padding(kBodyLimit - 16384) + refs, ""), -3, kAborted,
               "Deverezu: cParser::DownloadAndParse(): the document has more than 100000 items", 100000, 2, 64});
  // Both at once: items made by entities, each given the defaults.
  d.push_back({"AttributeDefaultsOnEntityMadeItems",
               Fill(AttributeDefaults(1000) + items, Padding(kBodyLimit - 32768) + refs, ""), -3, kAborted,
               "Deverezu: cParser::DownloadAndParse(): the DTD's defaults add more than 100000 attributes", 100, 2, 64});
  // The same without the comment: the expansion is the document many times.
  d.push_back({"EntityMadeItemsUnpadded", Fill(items, refs, ""), -3, kAmplified,
               "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
               "times its size",
               -1, 2, 64});
  // One description of a hundred megabytes.
  const std::string text = "<!ENTITY a \"" + Repeat("Lorem ipsum dolor sit amet. ", 4) + "\">\n" +
                           TenfoldEntity("b", "a") + TenfoldEntity("c", "b") + TenfoldEntity("d", "c") +
                           TenfoldEntity("e", "d");
  d.push_back({"EntityMadeDescription",
               Fill(text,
                    Padding(kBodyLimit - 16384) + "<item><title>t</title><description>" + Repeat("&e;", 100) +
                        "</description></item>",
                    ""),
               -3, kAmplified,
               "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
               "times its size",
               0, 2, 64});
  // Many items of a nearly full description each, all from one entity.
  d.push_back({"EntityMadeDescriptions",
               Fill(text + "<!ENTITY full \"" + Repeat("&b;", 14) + "\">\n",
                    Padding(kBodyLimit / 2), "<item><title>t</title><description>&full;</description></item>"),
               -3, kAmplified,
               "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
               "times its size",
               -1, 2, 64});
  // What some publishers do: declare the HTML entities they use. A full
  // feed of them lists as it would with the references written out.
  const std::string subset = "<!ENTITY nbsp \"&#160;\">\n<!ENTITY mdash \"&#8212;\">\n<!ENTITY hellip \"&#8230;\">\n";
  const std::string item =
      "<item><title>Meldung&nbsp;&mdash; Neues&hellip;</title><description>" +
      Repeat("Ein&nbsp;Satz &mdash; mit&nbsp;Abstand&hellip; ", 40) + "</description></item>\n";
  std::string full = Fill(subset, "<title>Subset</title>\n", item);
  int count = 0;
  for (size_t at = full.find("<item>"); at != std::string::npos; at = full.find("<item>", at + 1))
    count++;
  d.push_back({"SmallInternalSubset", full, 0, nullptr, nullptr, count, 2, 64});
  return d;
}

}  // namespace hostile
