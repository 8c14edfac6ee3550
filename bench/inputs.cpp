// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "inputs.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace bench {
namespace {

// A fixed-seed generator, so every run serves the same bytes.
class Rng {
public:
  explicit Rng(uint64_t Seed) : s(Seed) {}
  uint32_t Next(void)
  {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  int Below(int N) { return static_cast<int>(Next() % static_cast<uint32_t>(N)); }
private:
  uint64_t s;
  };

const char *const GermanWords[] = {
  "Regierung", "Studie", "Wetter", "Bahn", "Stadt", "Markt", "neue", "alte",
  "Gericht", "Energie", "Schule", "Netz", "Zukunft", "heute", "morgen", "Bericht",
  "Forschung", "Preis", "Wahl", "Verkehr", "Sport", "Kultur", "und", "der",
  "die", "das", "mit", "für", "über", "Grüße", "Straße", "Öffnung",
  "Brücke", "Fußball", "Sender", "Programm", "Nachrichten", "Region", "Land", "Bund",
};
constexpr int GermanWordCount = sizeof(GermanWords) / sizeof(GermanWords[0]);

// Character references of the kinds German feeds write, named and numeric,
// as the XML parser hands them on (their & escaped in the document).
const char *const HtmlRefs[] = {
  "&#228;", "&auml;", "&#196;", "&Auml;", "&#246;", "&ouml;", "&#214;", "&Ouml;",
  "&#229;", "&#197;", "&#220;", "&Uuml;", "&#252;", "&uuml;", "&#223;", "&szlig;",
  "&#234;", "&#8211;", "&ndash;", "&#38;", "&amp;", "&#58;", "&#91;", "&#93;",
  "&#40;", "&#41;", "&#039;", "&#180;", "&acute;", "&#8216;", "&#8217;", "&#231;",
  "&ccedil;", "&#233;", "&eacute;", "&#226;", "&acirc;", "&#8364;", "&euro;", "&quot;",
  "&#8220;", "&#8221;", "&#8222;", "&#160;", "&nbsp;", "&lt;", "&gt;",
};
constexpr int HtmlRefCount = sizeof(HtmlRefs) / sizeof(HtmlRefs[0]);

// Words of Chinese news text; written without spaces between them.
const char *const ChineseWords[] = {
  "政府", "研究", "天气", "铁路", "城市", "市场", "新的", "旧的",
  "法院", "能源", "学校", "网络", "未来", "今天", "明天", "报告",
  "科学", "价格", "选举", "交通", "体育", "文化", "和", "的",
  "在", "关于", "经济", "北京", "上海", "发展", "国际", "新闻",
  "地区", "国家", "社会", "企业", "技术", "教育", "医院", "环境",
};

// How a language's running text is written: its words, what stands between
// two of them, what ends a sentence.
struct Language {
  const char *const *words;
  int count;
  const char *space;
  const char *stop;
  };
const Language German = {GermanWords, GermanWordCount, " ", "."};
const Language Chinese = {ChineseWords, sizeof(ChineseWords) / sizeof(ChineseWords[0]), "", "。"};

std::string Words(Rng &R, int N, const Language &L = German)
{
  std::string s;
  for (int i = 0; i < N; i++) {
      if (i)
         s += L.space;
      s += L.words[R.Below(L.count)];
      }
  return s;
}

// Parts joined in the order written: the elements of a braced list are
// evaluated from left to right, the operands of a chain of "+" in no fixed
// order, so a generator that draws in more than one of them would give
// other bytes with another compiler or on another machine.
std::string Cat(std::initializer_list<std::string> Parts)
{
  std::string s;
  for (const std::string &p : Parts)
      s += p;
  return s;
}

std::string XmlEscape(const std::string &S)
{
  std::string out;
  out.reserve(S.size() + S.size() / 4);
  for (char c : S) {
      switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
      }
  return out;
}

// An HTML fragment of about Bytes bytes: paragraphs with links, emphasis,
// images and lists, the markup the cleaner has to strip.
std::string Html(Rng &R, size_t Bytes)
{
  std::string h;
  int n = 0;
  while (h.size() < Bytes) {
        switch (n++ % 4) {
          case 0:
               h += Cat({"<p>", Words(R, 6), " <a href=\"http://news.example.invalid/a/",
                         std::to_string(R.Next() % 100000), ".html\">", Words(R, 3), "</a> ", Words(R, 8),
                         ".</p>\n"});
               break;
          case 1:
               h += Cat({"<p><b>", Words(R, 2), "</b> ", Words(R, 10), ", <em>", Words(R, 3),
                         "</em> &amp; ", Words(R, 4), ".<br/>\n", Words(R, 7), ".</p>\n"});
               break;
          case 2:
               h += Cat({"<img src=\"http://img.example.invalid/", std::to_string(R.Next() % 9000),
                         ".jpg\" alt=\"", Words(R, 2), "\" width=\"300\" height=\"200\" />\n"});
               break;
          default:
               h += Cat({"<ul><li>", Words(R, 4), "</li><li>", Words(R, 5), "</li></ul>\n"});
          }
        }
  return h;
}

std::string Date(int I)
{
  char buf[64];
  snprintf(buf, sizeof buf, "Tue, %02d Dec 2026 %02d:%02d:%02d +0100", 1 + I % 28, I % 24,
           (I * 7) % 60, (I * 13) % 60);
  return buf;
}

std::string Head(const char *Title, const char *Encoding = "UTF-8", const char *LanguageCode = "de")
{
  return std::string("<?xml version=\"1.0\" encoding=\"") + Encoding +
         "\"?>\n"
         "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
         "<channel>\n<title>" +
         Title +
         "</title>\n<link>http://news.example.invalid/</link>\n"
         "<description>Benchmark feed</description>\n<language>" + LanguageCode + "</language>\n";
}

const char Tail[] = "</channel>\n</rss>\n";

std::string ItemHead(Rng &R, int I)
{
  return "<item>\n<title>" + Words(R, 4 + R.Below(6)) + " " + std::to_string(I) +
         "</title>\n<link>http://news.example.invalid/item/" + std::to_string(I) +
         ".html</link>\n<pubDate>" + Date(I) + "</pubDate>\n<guid isPermaLink=\"false\">bench-" +
         std::to_string(I) + "</guid>\n";
}

// Appends Make(0), Make(1), ... while the document, with its tail, stays
// below the limit, then the tail.
template <class F>
void FillToLimit(Input &In, size_t Limit, F Make)
{
  for (int i = 0;; i++) {
      const std::string it = Make(i);
      if (In.body.size() + it.size() + sizeof Tail - 1 > Limit)
         break;
      In.body += it;
      In.items++;
      }
  In.body += Tail;
}

// The share of Items that a document of a fixed item count keeps under
// the body limit Limit: all of them under BodyLimit, at least two.
int ItemsFor(int Items, size_t Limit)
{
  return std::max(2, static_cast<int>(static_cast<double>(Items) * static_cast<double>(Limit) / BodyLimit));
}

// References as real feeds write them in their HTML: numeric ones (decimal
// and hexadecimal, some of them windows-1252 style) and named ones.
const char *const RealRefs[] = {
  "&#8230;", "&#39;", "&#8217;", "&#x2019;", "&#8220;", "&#8221;", "&#038;", "&#124;",
  "&#8212;", "&#146;", "&#160;", "&mdash;", "&ndash;", "&hellip;", "&rsquo;", "&lsquo;",
  "&ldquo;", "&rdquo;", "&bdquo;", "&nbsp;", "&amp;", "&quot;", "&eacute;", "&copy;",
  "&deg;", "&euro;", "&auml;", "&szlig;",
};
constexpr int RealRefCount = sizeof(RealRefs) / sizeof(RealRefs[0]);

// A sentence of 7 to 19 words, a reference inside every second one.
std::string Sentence(Rng &R, const Language &L)
{
  std::string s = Words(R, 6 + R.Below(8), L) + L.space;
  if (R.Below(2))
     s += std::string(RealRefs[R.Below(RealRefCount)]) + L.space;
  return s + Words(R, 1 + R.Below(6), L) + L.stop;
}

// An item's HTML as real feeds send it, about Bytes bytes: paragraphs,
// a div, a list, line breaks, links and images, and in every fourth item a
// script (an inline tag-manager snippet or an embed loader).
std::string RealHtml(Rng &R, size_t Bytes, int Item, const Language &L)
{
  std::string h;
  if (Item % 4 == 0)
     h += Item % 8 == 0
              ? "<script>window.dataLayer = window.dataLayer || []; "
                "function gtag(){dataLayer.push(arguments);} gtag('js', new Date());</script>"
              : "<script async src=\"https://platform.example.invalid/widgets.js\" "
                "charset=\"utf-8\"></script>";
  for (int n = 0; h.size() < Bytes; n++) {
      switch (n % 5) {
        case 0:
             h += Cat({"<p>", Sentence(R, L), L.space, Sentence(R, L), "</p>"});
             break;
        case 1:
             h += Cat({"<div class=\"caption\"><img src=\"https://img.example.invalid/",
                       std::to_string(R.Next() % 9000), ".jpg\" alt=\"", Words(R, 2, L), "\">", Words(R, 5, L),
                       "</div>"});
             break;
        case 2:
             h += Cat({"<p>", Sentence(R, L), "<br>", Sentence(R, L), "<br><br>", Words(R, 1, L),
                       ": <a href=\"https://news.example.invalid/", std::to_string(R.Next() % 100000), "\">",
                       Words(R, 3, L), "</a></p>"});
             break;
        case 3:
             h += Cat({"<ul><li>", Sentence(R, L), "</li><li>", Sentence(R, L), "</li></ul>"});
             break;
        default:
             h += Cat({"<p><strong>", Words(R, 2, L), "</strong>&nbsp;&mdash; ", Sentence(R, L), "</p>\n"});
        }
      }
  return h;
}

// A title of 4 to 11 words with, in most items, a reference: at the XML
// level (which Expat decodes) or escaped once more for the cleaner.
std::string RealTitle(Rng &R, const Language &L)
{
  std::string t = Words(R, 4 + R.Below(8), L);
  switch (R.Below(4)) {
    case 0: return t + " &amp; " + Words(R, 2, L);
    case 1: return "&#8220;" + Words(R, 2, L) + "&#8221;" + L.space + t;
    case 2: return t + std::string(L.space) + "&amp;#8211;" + L.space + Words(R, 3, L);
    default: return t;
    }
}

// Items and descriptions of the size real feeds have: 40 items of 600 to
// 2,200 bytes, three in four as escaped HTML, one in four in CDATA.
Input RealKind(const char *Name, uint64_t Seed, double Target, size_t Limit, const Language &L,
               const char *Encoding, const char *LanguageCode) {
  Rng r(Seed);
  Input in{Name, Head("Real feed", Encoding, LanguageCode), 0, 0, 4, Target};
  const int items = ItemsFor(40, Limit);
  for (int i = 0; i < items; i++) {
      const std::string html = RealHtml(r, 600 + static_cast<size_t>(r.Below(1600)), i, L);
      in.body += Cat({"<item>\n<title>", RealTitle(r, L), "</title>\n<link>https://news.example.invalid/",
                      std::to_string(i), "</link>\n<pubDate>", Date(i), "</pubDate>\n<category>",
                      Words(r, 1, L), "</category>\n<guid isPermaLink=\"false\">real-", std::to_string(i),
                      "</guid>\n",
                      i % 4 == 3 ? "<description><![CDATA[" + html + "]]></description>\n"
                                 : "<description>" + XmlEscape(html) + "</description>\n",
                      "</item>\n"});
      in.items++;
      }
  in.body += Tail;
  return in;
}

// UTF-8 text S in the character set Charset; empty if iconv cannot write it.
std::string Encode(const std::string &S, const char *Charset)
{
  iconv_t cd = iconv_open(Charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
     return "";
  std::string out(S.size() * 2, '\0');
  char *in = const_cast<char *>(S.data());
  size_t inLeft = S.size();
  char *o = &out[0];
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!ok)
     return "";
  out.resize(out.size() - outLeft);
  return out;
}

} // namespace

Input MakeTypical(size_t Limit)
{
  Rng r(1);
  Input in{"typical", Head("Typical feed"), 0, 0, 4, 1.25};
  for (int i = 0; i < ItemsFor(60, Limit); i++) {
      in.body += Cat({ItemHead(r, i), "<description>", XmlEscape(Html(r, 1000))}) +
                 "</description>\n</item>\n";
      in.items++;
      }
  in.body += Tail;
  return in;
}

Input MakeMax(size_t Limit)
{
  Rng r(2);
  Input in{"max", Head("Large feed"), 0, 0, 4, 1.3};
  FillToLimit(in, Limit, [&](int i) {
    std::string it = ItemHead(r, i);
    std::string html = Html(r, 2048);
    switch (i % 3) {
      case 0:  // escaped HTML
           it += "<description>" + XmlEscape(html) + "</description>\n";
           break;
      case 1:  // HTML in a CDATA section
           it += "<description><![CDATA[" + html + "]]></description>\n";
           break;
      default:  // short description, full text in content:encoded
           it += "<description>" + Words(r, 12) + "</description>\n<content:encoded><![CDATA[" +
                 html + "]]></content:encoded>\n";
      }
    return it + "</item>\n";
    });
  return in;
}

Input MakeTinyItems(size_t Limit)
{
  Input in{"tiny-items", Head("Tiny items"), 0, 0, 4, 1.5};
  FillToLimit(in, Limit, [](int) { return std::string("<item><title>x</title></item>"); });
  return in;
}

Input MakeDeep(size_t Limit)
{
  Rng r(3);
  Input in{"deep", Head("Deep feed"), 0, 0, 0, 1.1};
  auto plain = [&](int i) {
    return Cat({ItemHead(r, i), "<description>", XmlEscape(Html(r, 600)), "</description>\n</item>\n"});
    };
  const std::string first = plain(0), last = plain(2);
  std::string open = Cat({ItemHead(r, 1), "<description>", Words(r, 5)});
  const std::string close = "</description>\n</item>\n";
  const std::string bottom = Words(r, 4);
  const size_t fixed = in.body.size() + first.size() + last.size() + open.size() + close.size() +
                       bottom.size() + sizeof Tail - 1;
  const size_t level = sizeof "<div></div>" - 1;
  const size_t depth = (Limit - fixed) / level;
  in.body += first + open;
  for (size_t i = 0; i < depth; i++)
      in.body += "<div>";
  in.body += bottom;
  for (size_t i = 0; i < depth; i++)
      in.body += "</div>";
  in.body += close + last + Tail;
  in.items = 3;
  in.maxDepth = 4 + static_cast<int>(depth);  // rss, channel, item, description, divs
  return in;
}

Input MakeEntities(size_t Limit)
{
  Rng r(4);
  Input in{"entities", Head("Entity feed"), 0, 0, 4, 1.5};
  // About 12 KB of XML per description (less in a small document, so it
  // still holds several): it decodes to well under the 16383-byte field
  // limit, so no piece is dropped.
  const size_t descBytes = std::min<size_t>(12000, Limit / 8);
  FillToLimit(in, Limit, [&](int i) {
    std::string desc;
    while (desc.size() < descBytes) {
          desc += GermanWords[r.Below(GermanWordCount)];
          if (r.Below(20) < 17)
             desc += std::string(" ") + GermanWords[r.Below(GermanWordCount)];
          if (r.Below(8) == 0) {
             desc += "&#252;";  // decoded by the XML parser itself
             }
          else {
             desc += "&amp;";   // reaches the cleaner as a reference to decode
             desc += HtmlRefs[r.Below(HtmlRefCount)] + 1;
             }
          desc += ' ';
          }
    return ItemHead(r, i) + "<description>" + desc + "</description>\n</item>\n";
    });
  return in;
}

Input MakeReal(size_t Limit)
{
  return RealKind("real", 6, 1.5, Limit, German, "UTF-8", "de");
}

Input MakeGbk(size_t Limit)
{
  Input in = RealKind("gbk", 7, 2.0, Limit, Chinese, "GBK", "zh-cn");
  in.body = Encode(in.body, "GBK");  // every character of it is in GBK
  return in;
}

Input MakeLatin1(size_t Limit)
{
  Input in = RealKind("latin1", 8, 1.5, Limit, German, "ISO-8859-1", "de");
  in.body = Encode(in.body, "ISO-8859-1");  // every character of it is in Latin-1
  return in;
}

std::vector<Input> MakeAll(size_t Limit)
{
  std::vector<Input> all = {MakeTypical(Limit), MakeMax(Limit),  MakeTinyItems(Limit), MakeDeep(Limit),
                            MakeEntities(Limit), MakeReal(Limit), MakeGbk(Limit), MakeLatin1(Limit)};
  // Every "&" in these documents opens a reference, for the XML parser or,
  // escaped or in CDATA, for the cleaner. GBK's trail bytes never take the
  // value of "&", nor does a Latin-1 byte.
  for (Input &in : all)
      in.references = static_cast<int>(std::count(in.body.begin(), in.body.end(), '&'));
  return all;
}

const Input *Find(const std::vector<Input> &All, const std::string &Name)
{
  for (const Input &in : All)
      if (in.name == Name)
         return &in;
  return nullptr;
}

std::string TypicalTitle(void)
{
  return "\n      Neue Studie: Gr&ouml;&szlig;ere Windparks vor der Küste &ndash; "
         "Kritik aus der Region\n    ";
}

std::string EntityDenseDescription(size_t Bytes)
{
  Rng r(5);
  std::string d;
  while (d.size() < Bytes) {
        static const char *const ascii[] = {"ab", "Bund", "der", "Netz", "Preis", "und", "Wahl", "zu"};
        std::string tok = ascii[r.Below(8)];
        tok += HtmlRefs[r.Below(HtmlRefCount)];
        tok += ' ';
        if (d.size() + tok.size() > Bytes)
           tok = std::string(Bytes - d.size(), 'x');
        d += tok;
        }
  return d;
}

} // namespace bench
