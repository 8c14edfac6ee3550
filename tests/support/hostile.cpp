// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The hostile documents, built from fixed patterns: the same bytes on every run.
#include "support/hostile.h"

#include "feed/transfer.h"
#include "text/utf8.h"

namespace hostile {

namespace {

const size_t BodyLimit = MaxBodyLength;
const char Aborted[] = "parsing aborted";
const char Amplified[] = "limit on input amplification factor (from DTD and entities) breached";

std::string Repeat(const std::string &S, int N)
{
  std::string r;
  r.reserve(S.size() * N);
  for (int i = 0; i < N; i++)
      r += S;
  return r;
}

// "<!ENTITY Name "&Inner;" ten times">": each level ten times the one below.
std::string TenfoldEntity(const std::string &Name, const std::string &Inner)
{
  return "<!ENTITY " + Name + " \"" + Repeat("&" + Inner + ";", 10) + "\">\n";
}

// An attribute list declaring Count attributes of item, each with a default.
std::string AttributeDefaults(int Count)
{
  std::string d = "<!ATTLIST item";
  for (int i = 0; i < Count; i++)
      d += " a" + std::to_string(i) + " CDATA \"v\"";
  return d + ">\n";
}

// A document of Dtd (an internal subset), then a channel of Head and Unit
// (if any) as often as fits in Limit bytes.
std::string Fill(const std::string &Dtd, const std::string &Head, const std::string &Unit, size_t Limit = BodyLimit)
{
  std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n" + Dtd + "]>\n<rss version=\"2.0\"><channel>" + Head;
  const std::string tail = "</channel></rss>\n";
  while (!Unit.empty() && doc.size() + Unit.size() + tail.size() <= Limit)
        doc += Unit;
  return doc + tail;
}

int CountItems(const std::string &Body)
{
  int count = 0;
  for (size_t at = Body.find("<item>"); at != std::string::npos; at = Body.find("<item>", at + 1))
      count++;
  return count;
}

// ASCII as UTF-16LE with its byte order mark.
std::string Utf16(const std::string &Ascii)
{
  std::string r = "\xFF\xFE";
  for (char c : Ascii) {
      r += c;
      r += '\0';
      }
  return r;
}

std::string Utf8(unsigned C)
{
  char b[4];
  return std::string(b, Utf8Encode(C, b));
}

// N ideographs from the seed on, a full stop or comma after every few.
std::string Chinese(unsigned Seed, int N)
{
  std::string r;
  for (int i = 0; i < N; i++) {
      Seed = Seed * 1103515245u + 12345u;
      r += Utf8(0x4E00 + (Seed >> 8) % 0x5000);
      if (i % 13 == 12)
         r += Utf8(i % 26 == 25 ? 0x3002 : 0xFF0C);
      }
  return r;
}

// A Chinese news feed as publishers write it: titles of twenty characters,
// descriptions of three paragraphs in CDATA, a date and a link.
std::string ChineseFeed(void)
{
  std::string items;
  for (unsigned i = 0; items.size() < BodyLimit - 4096; i++) {
      items += "<item><title>" + Chinese(i, 20) + "</title><link>http://news.example.cn/" + std::to_string(i) +
               ".html</link><pubDate>Mon, 04 Jan 2027 12:00:00 +0800</pubDate><description><![CDATA[";
      for (unsigned p = 0; p < 3; p++)
          items += "<p>" + Chinese(i * 3 + p + 1000, 250) + " 2027</p>";
      items += "]]></description></item>\n";
      }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>" + Chinese(7, 8) +
         "</title>" + items + "</channel></rss>\n";
}

// A comment that makes the document's own bytes nearly all of its limit, so
// entities have to expand it by a large factor, not just past a threshold.
std::string Padding(size_t Bytes)
{
  return "<!--" + std::string(Bytes, ' ') + "-->";
}

} // namespace

std::vector<Document> Documents(void)
{
  std::vector<Document> d;
  // Ten thousand defaults for every item: Expat adds them to each item and
  // compares each declaration with those before it.
  d.push_back({"AttributeDefaults", Fill(AttributeDefaults(10000), "", "<item/>"), -3, Aborted,
               "Deverezu: cParser::DownloadAndParse(): the DTD declares more than 1000 attributes", 0, 2, 64});
  // The same in Latin-1 without saying so: stopped, it is not read again
  // in another encoding.
  d.push_back({"AttributeDefaultsUndeclaredLatin1", Fill(AttributeDefaults(10000), "<title>Caf\xE9</title>", "<item/>"),
               -3, Aborted, "Deverezu: cParser::DownloadAndParse(): the DTD declares more than 1000 attributes", 0, 2,
               64});
  // As many defaults as may be declared, on every one of many items.
  d.push_back({"AttributeDefaultsOnEveryItem", Fill(AttributeDefaults(1000), "", "<item><title>x</title></item>"),
               -3, Aborted, "Deverezu: cParser::DownloadAndParse(): the DTD's defaults add more than 100000 attributes",
               100, 2, 64});
  // A thousand items an entity, three thousand times, behind a comment that
  // keeps the expansion within Expat's default factor.
  const std::string items = "<!ENTITY i \"<item><title>a</title></item>\">\n" + TenfoldEntity("j", "i") +
                            TenfoldEntity("k", "j") + TenfoldEntity("l", "k");
  const std::string refs = Repeat("&l;", 3000);
  d.push_back({"EntityMadeItems", Fill(items, Padding(BodyLimit - 16384) + refs, ""), -3, Aborted,
               "Deverezu: cParser::DownloadAndParse(): the document has more than 100000 items", 100000, 2, 64});
  // Both at once: items made by entities, each given the defaults.
  d.push_back({"AttributeDefaultsOnEntityMadeItems",
               Fill(AttributeDefaults(1000) + items, Padding(BodyLimit - 32768) + refs, ""), -3, Aborted,
               "Deverezu: cParser::DownloadAndParse(): the DTD's defaults add more than 100000 attributes", 100, 2, 64});
  // The same without the comment: the expansion is the document many times.
  d.push_back({"EntityMadeItemsUnpadded", Fill(items, refs, ""), -3, Amplified,
               "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
               "times its size",
               -1, 2, 64});
  // One description of a hundred megabytes.
  const std::string text = "<!ENTITY a \"" + Repeat("Lorem ipsum dolor sit amet. ", 4) + "\">\n" +
                           TenfoldEntity("b", "a") + TenfoldEntity("c", "b") + TenfoldEntity("d", "c") +
                           TenfoldEntity("e", "d");
  d.push_back({"EntityMadeDescription",
               Fill(text,
                    Padding(BodyLimit - 16384) + "<item><title>t</title><description>" + Repeat("&e;", 100) +
                        "</description></item>",
                    ""),
               -3, Amplified,
               "Deverezu: cParser::DownloadAndParse(): entities make the document more than 1048576 bytes and 8 "
               "times its size",
               0, 2, 64});
  // Many items of a nearly full description each, all from one entity.
  d.push_back({"EntityMadeDescriptions",
               Fill(text + "<!ENTITY full \"" + Repeat("&b;", 14) + "\">\n",
                    Padding(BodyLimit / 2), "<item><title>t</title><description>&full;</description></item>"),
               -3, Amplified,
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
  d.push_back({"SmallInternalSubset", full, 0, nullptr, nullptr, CountItems(full), 2, 64});

  // A pre of tabs, each up to the next multiple of eight columns: the
  // description as long as it may be.
  const std::string tabs = "<pre>" + Repeat("a\t", 8189);
  const std::string tabItem = "<item><title>t</title><description><![CDATA[" + tabs + "]]></description></item>\n";
  std::string plain = Fill("", "", tabItem);
  d.push_back({"TabsInPre", plain, 0, nullptr, nullptr, CountItems(plain), 2, 64});
  std::string wide = Fill("", "", tabItem, BodyLimit / 2 - 1);
  d.push_back({"TabsInPreUtf16", Utf16(wide), 0, nullptr, nullptr, CountItems(wide), 2, 64});
  // The same, then four hundred items whose description is one entity
  // holding such a pre (Expat's factor allows no more); once declared, once
  // in Latin-1 that doesn't say so.
  const std::string tabEntity = "<!ENTITY t \"<![CDATA[" + tabs + "]]>\">\n";
  const std::string entityItem = "<item><title>t</title><description>&t;</description></item>\n";
  const std::string tabHead = Repeat(tabItem, 61) + Repeat(entityItem, 400);
  std::string mixed = Fill(tabEntity, tabHead, "");
  d.push_back({"TabsInPreFromEntities", mixed, 0, nullptr, nullptr, CountItems(mixed), 2, 64});
  std::string latin1 = Fill(tabEntity, "<title>Caf\xE9</title>" + tabHead, "");
  d.push_back({"TabsInPreUndeclaredLatin1", latin1, 0, nullptr, nullptr, CountItems(latin1), 2, 64});
  // A few tabs an entity, each item's description sixteen kilobytes once
  // laid out: the stored texts, not the document, would fill the memory.
  d.push_back({"TabsMultipliedByEntities",
               Fill("<!ENTITY t \"<![CDATA[<pre>" + Repeat("\t", 2040) + "x]]>\">\n", Padding(BodyLimit - 262144),
                    entityItem),
               -3,
               Aborted, "Deverezu: cParser::DownloadAndParse(): the items' texts take more than 16777216 bytes", -1, 2,
               64});
  // Elements opened and never closed, items among them.
  d.push_back({"UnclosedElementsAroundItems", Fill("", Repeat("<a>", 300000), "<item><title>x</title></item>"), -3,
               Aborted, "Deverezu: cParser::DownloadAndParse(): more than 131072 elements are open", 0, 2, 64});
  // Hidden elements without an end tag: each is looked for to the end of
  // the text, then read as text.
  std::string hidden = Fill("", "", "<item><title>t</title><description><![CDATA[" + Repeat("<div hidden>x", 1260) +
                                        "]]></description></item>\n");
  d.push_back({"UnclosedHiddenElements", hidden, 0, nullptr, nullptr, CountItems(hidden), 2, 64});
  std::string names;
  for (int i = 0; names.size() < 16300; i++)
      names += "<h" + std::to_string(i) + " hidden>x";
  std::string distinct = Fill("", "", "<item><title>t</title><description><![CDATA[" + names + "]]></description></item>\n");
  d.push_back({"UnclosedHiddenElementsOfManyNames", distinct, 0, nullptr, nullptr, CountItems(distinct), 2, 64});
  // A Chinese feed on a box in Latin-9: every character takes "?".
  std::string chinese = ChineseFeed();
  d.push_back({"ChineseOnLatin9", chinese, 0, nullptr, nullptr, CountItems(chinese), 2, 64, "ISO-8859-15"});
  return d;
}

} // namespace hostile
