// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plain reading: bytes to events, events to code points, code points to
// units of the system set, units to the field.
#include "support/textoracle.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "text/namedreferences.h"
#include "text/transliterations.h"

namespace oracle {

namespace {

// A strict UTF-8 decoder: the code point at S[I] and its length, 0 if none.
size_t Decode(const std::string &S, size_t I, unsigned &C)
{
  unsigned char b = (unsigned char)S[I];
  // The lead byte gives the length. 0xC0 and 0xC1 could only begin overlong forms, 0xF5 and above
  // would pass 0x10FFFF, and a continuation byte cannot start a character.
  size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (!n || I + n > S.size())
     return 0;
  // The mask keeps the lead byte's payload bits. For E2 80 A6, n is 3 and the mask 0x0F, so C
  // starts as 2, becomes 0x80 and ends as 0x2026.
  C = n == 1 ? b : b & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; k++) {
      unsigned char t = (unsigned char)S[I + k];
      if ((t & 0xC0) != 0x80)
         return 0;
      C = C << 6 | (t & 0x3F);
      }
  // Indexed by length, the smallest code point that needs that many bytes; anything below it is an
  // overlong form, such as E0 80 80. Surrogates are refused as well.
  static const unsigned least[] = { 0, 0, 0x80, 0x800, 0x10000 };
  if (C < least[n] || C > 0x10FFFF || (C >= 0xD800 && C < 0xE000))
     return 0;
  return n;
}

// The reverse of Decode: 0x20AC gives E2 82 AC. It checks no range, so callers must pass valid
// code points.
std::string Encode(unsigned C)
{
  std::string s;
  if (C < 0x80)
     s += char(C);
  else if (C < 0x800)
     s += char(0xC0 | C >> 6), s += char(0x80 | (C & 0x3F));
  else if (C < 0x10000)
     s += char(0xE0 | C >> 12), s += char(0x80 | (C >> 6 & 0x3F)), s += char(0x80 | (C & 0x3F));
  else
     s += char(0xF0 | C >> 18), s += char(0x80 | (C >> 12 & 0x3F)), s += char(0x80 | (C >> 6 & 0x3F)), s += char(0x80 | (C & 0x3F));
  return s;
}

std::vector<unsigned> DecodeAll(const std::string &S)
{
  std::vector<unsigned> v;
  unsigned c;
  // Stops at the first invalid sequence and keeps what came before it. The size test must come
  // first, as Decode reads S[I] unchecked.
  for (size_t i = 0, n; i < S.size() && (n = Decode(S, i, c)); i += n)
      v.push_back(c);
  return v;
}

enum eEvent { Char, Space, Kept, Newline, PlainNewline, Line, Paragraph, Break, Item, ItemEnd, List };
struct tEvent {
  eEvent kind;
  long c;  // Char: the code point; Kept: ' ' or '\t'; Item: its number, -1 for a bullet
  };

// Works byte by byte, so offsets in the result are valid in S too; the search for a script's end
// tag in Tokenize relies on that.
std::string Lower(std::string S)
{
  for (char &c : S)
      c = char(tolower((unsigned char)c));
  return S;
}

bool HtmlSpace(char C)
{
  // strchr also finds the terminating null, so the test of C keeps a null byte from counting as
  // white space.
  return strchr(" \t\n\f\r", C) && C;
}

// Past the '>' of a tag whose attributes start at I, or npos.
size_t TagEnd(const std::string &S, size_t I)
{
  for (; I < S.size(); I++) {
      if (S[I] == '>')
         return I + 1;
      // A quoted value may hold a '>', as in title="a>b", so the scan jumps to the closing quote.
      // Without a closing quote the tag has no end.
      if (S[I] == '=' && I + 1 < S.size() && (S[I + 1] == '"' || S[I + 1] == '\'')) {
         I = S.find(S[I + 1], I + 2);
         if (I == std::string::npos)
            return I;
         }
      }
  return std::string::npos;
}

const char *const Lines[] = { "div", "li", "dt", "dd", "tr", "thead", "tbody", "tfoot", "caption", "figcaption", "section",
  "article", "header", "footer", "aside", "nav", "address", "main", "center", "form", "fieldset", "details", "summary" };
const char *const Paragraphs[] = { "p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "ul", "ol", "dl", "table", "figure", "hr" };
const char *const Voids[] = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr" };

template <size_t N>
bool In(const std::string &Name, const char *const (&Names)[N])
{
  for (const char *n : Names) {
      if (Name == n)
         return true;
      }
  return false;
}

// The attributes of a start tag in S from I to its '>' at E: name (lower
// case) to value.
std::vector<std::pair<std::string, std::string>> Attributes(const std::string &S, size_t I, size_t E)
{
  std::vector<std::pair<std::string, std::string>> a;
  while (I < E) {
        if (HtmlSpace(S[I]) || S[I] == '/') {
           I++;
           continue;
           }
        size_t n = I++;
        while (I < E && !HtmlSpace(S[I]) && S[I] != '/' && S[I] != '=')
              I++;
        std::string name = Lower(S.substr(n, I - n)), value;
        size_t q = I;
        while (q < E && HtmlSpace(S[q]))
              q++;
        if (q < E && S[q] == '=') {
           q++;
           while (q < E && HtmlSpace(S[q]))
                 q++;
           if (q < E && (S[q] == '"' || S[q] == '\'')) {
              size_t close = S.find(S[q], q + 1);
              if (close == std::string::npos || close > E)
                 close = E;
              value = S.substr(q + 1, close - q - 1);
              I = close < E ? close + 1 : E;
              }
           else {
              size_t v = q;
              while (q < E && !HtmlSpace(S[q]))
                    q++;
              value = S.substr(v, q - v);
              I = q;
              }
           }
        a.push_back({ name, value });
        }
  return a;
}

bool Hidden(const std::vector<std::pair<std::string, std::string>> &A)
{
  for (const auto &[name, value] : A) {
      if (name == "hidden")
         return true;
      if (name != "style")
         continue;
      std::string v = Lower(value);
      for (size_t d = v.find("display"); d != std::string::npos; d = v.find("display", d + 1)) {
          if (d > 0 && !HtmlSpace(v[d - 1]) && v[d - 1] != ';')
             continue;
          size_t q = d + 7;
          while (q < v.size() && HtmlSpace(v[q]))
                q++;
          if (q == v.size() || v[q] != ':')
             continue;
          q++;
          while (q < v.size() && HtmlSpace(v[q]))
                q++;
          if (v.compare(q, 4, "none") == 0 && (q + 4 == v.size() || HtmlSpace(v[q + 4]) || v[q + 4] == ';' || v[q + 4] == '!'))
             return true;
          }
      }
  return false;
}

long Start(const std::vector<std::pair<std::string, std::string>> &A)
{
  for (const auto &[name, value] : A) {
      if (name != "start")
         continue;
      size_t b = 0, e = value.size();
      while (b < e && HtmlSpace(value[b]))
            b++;
      while (e > b && HtmlSpace(value[e - 1]))
            e--;
      std::string digits = value.substr(b, e - b);
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
         return 1;
      return std::stol(digits);
      }
  return 1;
}

// Whether the name at S[I] (after '<' or "</") is Name and ends there.
bool NameAt(const std::string &S, size_t I, const std::string &Name)
{
  return Lower(S.substr(I, Name.size())) == Name && (I + Name.size() == S.size() || HtmlSpace(S[I + Name.size()]) ||
                                                      S[I + Name.size()] == '/' || S[I + Name.size()] == '>');
}

// Past the end tag that closes the hidden element Name whose contents start
// at I, same-named elements nesting; npos if there is none.
size_t HiddenEnd(const std::string &S, size_t I, const std::string &Name)
{
  int depth = 1;
  for (size_t k = S.find('<', I); k != std::string::npos; k = S.find('<', k)) {
      bool endTag = k + 1 < S.size() && S[k + 1] == '/';
      size_t n = k + 1 + endTag;
      if (!NameAt(S, n, Name)) {
         k++;
         continue;
         }
      size_t after = TagEnd(S, n + Name.size());
      if (after == std::string::npos)
         return after;
      if (endTag && --depth == 0)
         return after;
      if (!endTag && S[after - 2] != '/')
         depth++;
      k = after;
      }
  return std::string::npos;
}

bool HasTag(const std::string &S)
{
  for (size_t i = 0; i + 1 < S.size(); i++) {
      if (S[i] == '<' && (isalpha((unsigned char)S[i + 1]) || S[i + 1] == '!' || S[i + 1] == '?' ||
                          (S[i + 1] == '/' && i + 2 < S.size() && isalpha((unsigned char)S[i + 2]))))
         return true;
      }
  return false;
}

// The code points of the reference at S[I] ('&') and its length, 0 if none.
size_t Reference(const std::string &S, size_t I, std::vector<unsigned> &Out)
{
  // The nearest ';' counts however far away it is. In "a & b; c" the body is " b", which matches
  // no name, so the '&' stays plain text.
  size_t semi = S.find(';', I);
  if (semi == std::string::npos)
     return 0;
  std::string body = S.substr(I + 1, semi - I - 1);
  if (body.size() >= 2 && body[0] == '#') {
     bool hex = body[1] == 'x' || body[1] == 'X';
     std::string digits = body.substr(hex ? 2 : 1);
     if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return 0;
     unsigned long v = 0;
     for (char d : digits)
         v = std::min(0x110000ul, v * (hex ? 16 : 10) + (unsigned long)(isdigit((unsigned char)d) ? d - '0' : tolower((unsigned char)d) - 'a' + 10));
     if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
        v = 0xFFFD;
     else if (v >= 0x80 && v < 0xA0)
        v = Windows1252High[v - 0x80];
     bool control = (v < 0x20 && !strchr("\t\n\f\r", int(v))) || v == 0x7F || (v >= 0x80 && v < 0xA0);
     if (!control)
        Out.push_back(unsigned(v));
     // The length covers '&' and ';' too. A control character adds no code but still returns its
     // length, so the reference vanishes instead of showing as typed.
     return body.size() + 2;
     }
  for (unsigned r = 0; r < NamedReferenceCount; r++) {
      const tNamedReference &n = NamedReferences[r];
      // Names match whole and with their case; the value's bytes follow the name directly in the
      // shared text.
      if (std::string(NamedReferenceText + n.offset, n.nameLength) == body) {
         Out = DecodeAll(std::string(NamedReferenceText + n.offset + n.nameLength, n.valueLength));
         return body.size() + 2;
         }
      }
  return 0;
}

// One decoded code point as an event; Pre: inside pre, Keep: its spaces
// stay, Plain: a text without tags.
void Push(std::vector<tEvent> &E, unsigned C, bool Pre, bool Keep, bool Plain)
{
  if (C == '\n')
     E.push_back({ Pre ? Newline : Plain ? PlainNewline : Space, 0 });
  else if (C == ' ' || C == '\t' || C == '\f' || C == '\r' || C == 0xA0)
     E.push_back({ Keep ? Kept : Space, C == '\t' ? '\t' : ' ' });
  else if (C < 0x20 || C == 0x7F || (C >= 0x80 && C < 0xA0) || (C >= 0x200B && C <= 0x200D) || C == 0x2060 || C == 0xFEFF ||
           (C >= 0xFE00 && C <= 0xFE0F))
     ;
  else
     E.push_back({ Char, long(C) });
}

std::vector<tEvent> Tokenize(const std::string &S, bool OneLine)
{
  std::vector<tEvent> e;
  bool plain = !OneLine && !HasTag(S);
  int pre = 0;
  std::vector<long> lists;  // per open list its next number, -1 for ul
  size_t i = 0;
  while (i < S.size()) {
        char c = S[i];
        bool keep = pre && !OneLine;
        if (c == '<' && S.compare(i, 4, "<!--") == 0) {
           size_t close = S.find("-->", i + 2);
           if (close == std::string::npos)
              break;
           i = close + 3;
           continue;
           }
        bool endTag = c == '<' && i + 1 < S.size() && S[i + 1] == '/';
        size_t n = i + (endTag ? 2 : 1);
        if (c == '<' && n < S.size() && (isalpha((unsigned char)S[n]) || (!endTag && (S[n] == '!' || S[n] == '?')))) {
           size_t q = n;
           while (q < S.size() && !HtmlSpace(S[q]) && S[q] != '/' && S[q] != '>')
                 q++;
           std::string name = Lower(S.substr(n, q - n));
           size_t after = TagEnd(S, q);
           if (after == std::string::npos)
              break;
           i = after;
           bool drop = name == "script" || name == "style";
           if (!endTag && !drop && Hidden(Attributes(S, q, after - 1))) {
              if (S[after - 2] != '/' && !In(name, Voids)) {
                 size_t past = HiddenEnd(S, after, name);
                 if (past != std::string::npos)
                    i = past;
                 }
              continue;
              }
           if (name == "br")
              e.push_back({ Break, 0 });
           else if (name == "td" || name == "th")
              e.push_back({ Space, ' ' });
           else if (In(name, Paragraphs))
              e.push_back({ Paragraph, 0 });
           else if (In(name, Lines))
              e.push_back({ Line, 0 });
           if (name == "pre") {
              pre = endTag ? std::max(0, pre - 1) : pre + 1;
              if (!endTag && S.compare(i, 2, "\r\n") == 0)
                 i += 2;
              else if (!endTag && i < S.size() && (S[i] == '\n' || S[i] == '\r'))
                 i++;
              }
           if (name == "ul" || name == "ol") {
              e.push_back({ List, 0 });
              if (!endTag)
                 lists.push_back(name == "ol" ? Start(Attributes(S, q, after - 1)) : -1);
              else if (!lists.empty())
                 lists.pop_back();
              }
           if (name == "li" && endTag)
              e.push_back({ ItemEnd, 0 });
           else if (name == "li") {
              bool counted = !lists.empty() && lists.size() <= 32 && lists.back() >= 0;
              e.push_back({ Item, counted ? lists.back()++ : -1 });
              }
           if (drop && !endTag) {
              // to the end tag: "</name" and then white space, '/', '>' or the end
              std::string lower = Lower(S);
              size_t k = i;
              for (;;) {
                  k = lower.find("</" + name, k);
                  if (k == std::string::npos || k + 2 + name.size() == S.size() || HtmlSpace(S[k + 2 + name.size()]) ||
                      S[k + 2 + name.size()] == '/' || S[k + 2 + name.size()] == '>')
                     break;
                  k++;
                  }
              size_t close = k == std::string::npos ? k : TagEnd(S, k + 2 + name.size());
              if (close == std::string::npos)
                 break;
              i = close;
              }
           continue;
           }
        if (c == '&') {
           std::vector<unsigned> codes;
           size_t len = Reference(S, i, codes);
           if (len) {
              for (unsigned cp : codes)
                  Push(e, cp, pre, keep, plain);
              i += len;
              continue;
              }
           }
        if (c == '\r') {
           Push(e, '\n', pre, keep, plain);
           i += i + 1 < S.size() && S[i + 1] == '\n' ? 2 : 1;
           continue;
           }
        unsigned cp;
        size_t len = Decode(S, i, cp);
        if (!len)
           break;
        if (cp >= 0x80 && cp < 0xA0)
           cp = Windows1252High[cp - 0x80];  // a literal C1 character read as windows-1252
        Push(e, cp, pre, keep, plain);
        i += len;
        }
  return e;
}

// The events laid out: what stands between two pieces of text is the
// greatest of the br count, 2 for a paragraph boundary, 1 for a line
// boundary, at most 2; inside pre the spaces before a piece stay.
std::vector<unsigned> Layout(const std::vector<tEvent> &E, bool OneLine)
{
  std::vector<unsigned> out;
  bool space = false, line = false, paragraph = false, itemDue = false;
  int breaks = 0, newlines = 0;
  size_t indent = 0;
  long item = -1;
  for (const tEvent &e : E) {
      switch (e.kind) {
        case Space:        space = true; break;
        case Kept: {
             size_t column = indent;
             if (!out.empty() && !line && !paragraph && !breaks) {
                for (size_t k = out.size(); k > 0 && out[k - 1] != '\n'; k--)
                    column++;
                }
             indent += e.c == '\t' ? 8 - column % 8 : 1;
             space = true;
             break;
             }
        case PlainNewline: space = true; newlines++; break;
        case Newline:
        case Break:        breaks++; indent = 0; break;
        case Line:         line = true; indent = 0; break;
        case Paragraph:    paragraph = true; indent = 0; break;
        case List:         itemDue = false; indent = 0; break;
        case ItemEnd:      itemDue = false; line = true; indent = 0; break;
        case Item:         itemDue = true; item = e.c; line = true; indent = 0; break;
        case Char: {
             size_t lines = 0, spaces = indent;
             if (!out.empty()) {
                paragraph = paragraph || newlines >= 2;
                lines = paragraph ? 2 : breaks ? std::min(2, breaks) : line ? 1 : 0;
                if (lines && OneLine)
                   lines = 0, spaces = 1;
                else if (!lines && !spaces && space)
                   spaces = 1;
                }
             out.insert(out.end(), lines, '\n');
             out.insert(out.end(), spaces, ' ');
             if (itemDue && !OneLine) {
                if (item < 0)
                   out.push_back(0x2022);
                else {
                   for (char d : std::to_string(item))
                       out.push_back(unsigned(d));
                   out.push_back('.');
                   }
                out.push_back(' ');
                }
             out.push_back(unsigned(e.c));
             space = line = paragraph = itemDue = false;
             breaks = newlines = 0;
             indent = 0;
             }
        }
      }
  return out;
}

std::string ToUtf8(const std::vector<unsigned> &V)
{
  std::string s;
  for (unsigned c : V)
      s += Encode(c);
  return s;
}

// The code point C in the set (its cached converter Cd); "" if it lacks it.
std::string InSet(iconv_t Cd, unsigned C)
{
  std::string in = Encode(C);
  char out[16];
  char *i = &in[0], *o = out;
  size_t il = in.size(), ol = sizeof(out);
  // The converter is shared between calls; this puts it back into its initial state so that an
  // earlier failure leaves nothing behind.
  iconv(Cd, NULL, NULL, NULL, NULL);
  if (iconv(Cd, &i, &il, &o, &ol) == (size_t)-1)
     return "";
  return std::string(out, size_t(o - out));
}

// C in the set: itself, or the first alternative of its stand-in whose
// every part is in the set the same way (Depth stand-ins deep); false if
// none is.
bool Unit(iconv_t Cd, unsigned C, int Depth, std::string &Out)
{
  Out = InSet(Cd, C);
  if (!Out.empty())
     return true;
  if (Depth == 0)
     return false;
  for (unsigned r = 0; r < TransliterationCount; r++) {
      if (TransliterationCodes[r] != C)
         continue;
      std::string entry(TransliterationText + TransliterationStarts[r], TransliterationStarts[r + 1] - TransliterationStarts[r]);
      for (size_t from = 0;;) {
          size_t zero = entry.find('\0', from);
          std::string alternative = entry.substr(from, zero == std::string::npos ? zero : zero - from);
          std::string standin, u;
          bool whole = true;
          for (unsigned part : DecodeAll(alternative)) {
              if (!(whole = Unit(Cd, part, Depth - 1, u)))
                 break;
              standin += u;
              }
          if (whole) {
             Out = standin;
             return true;
             }
          if (zero == std::string::npos)
             return false;
          from = zero + 1;
          }
      }
  return false;
}

// The converters opened so far, closed at the end.
struct tConverters {
  std::map<std::string, iconv_t> open;
  ~tConverters()
  {
    for (auto &c : open) {
        if (c.second != (iconv_t)-1)
           iconv_close(c.second);
        }
  }
  };

iconv_t Converter(const char *Set)
{
  static tConverters converters;
  auto it = converters.open.find(Set);
  if (it == converters.open.end())
     it = converters.open.emplace(Set, iconv_open(Set, "UTF-8")).first;
  return it->second;
}

} // namespace

std::string WithinBytes(std::string Shown, size_t N)
{
  if (Shown.size() <= N)
     return Shown;
  while (N > 0 && (Shown[N] & 0xC0) == 0x80)
        N--;
  while (N > 0 && (Shown[N - 1] == ' ' || Shown[N - 1] == '\n'))
        N--;
  return Shown.substr(0, N);
}

std::string Strip(const std::string &In, bool OneLine)
{
  return WithinBytes(ToUtf8(Layout(Tokenize(In, OneLine), OneLine)), In.size());
}

std::string Field(const std::string &Raw, size_t Room, bool Markup, bool OneLine, bool Cut, const char *Set)
{
  std::vector<unsigned> text;
  if (Markup)
     text = Layout(Tokenize(Raw, OneLine), OneLine);
  else {
     // White space at either end goes, a run inside keeps its first byte.
     std::vector<unsigned> all = DecodeAll(Raw);
     size_t b = 0, e = all.size();
     while (b < e && all[b] <= ' ')
           b++;
     while (e > b && all[e - 1] <= ' ')
           e--;
     for (size_t i = b; i < e; i++) {
         if (!(all[i] <= ' ' && all[i - 1] <= ' '))
            text.push_back(all[i]);
         }
     }
  iconv_t cd = Set ? Converter(Set) : (iconv_t)-1;
  if (Set && cd == (iconv_t)-1)
     return "";
  std::vector<std::string> units;
  for (unsigned c : text) {
      std::string u = Encode(c);
      if (Set && !Unit(cd, c, 4, u))
         u = "?";
      if (!u.empty())  // a character whose stand-in is nothing leaves nothing to cut or mark
         units.push_back(u);
      }
  std::string mark = "\xE2\x80\xA6";
  if (Set && !Unit(cd, 0x2026, 0, mark))
     mark = "...";
  size_t total = 0;
  for (const std::string &u : units)
      total += u.size();
  size_t limit = Room - 1;
  if (total > limit || (Cut && Markup)) {
     size_t keep = Markup ? limit - mark.size() : limit;
     while (total > keep) {
           total -= units.back().size();
           units.pop_back();
           }
     if (Markup) {
        // trimmed of trailing white space, a stand-in's own (" 3/8 ") too
        std::string s;
        for (const std::string &u : units)
            s += u;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
              s.pop_back();
        return s.empty() ? s : s + mark;
        }
     }
  std::string s;
  for (const std::string &u : units)
      s += u;
  return s;
}

} // namespace oracle
