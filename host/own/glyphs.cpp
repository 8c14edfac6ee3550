// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer: glyphs and text wrapping.
#include "glyphs.h"

#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <wchar.h>
#include "vdr/tools.h"

namespace hoststate {

namespace {

const wchar_t replacement = 0xFFFD;

// Decodes one character of a UTF-8 text at At; 0 bytes for an invalid
// sequence (overlong forms, surrogates and values past U+10FFFF included).
// Only for a UTF-8 system, where Utf8CharLen reads the lead byte's pattern;
// the terminator of s ends any sequence cut off at its end.
size_t DecodeUtf8(const std::string &s, size_t At, wchar_t *Char)
{
  static const unsigned long least[] = { 0, 0, 0x80, 0x800, 0x10000 };  // by length
  const size_t n = size_t(Utf8CharLen(s.c_str() + At));
  const unsigned char lead = (unsigned char)s[At];
  if (n == 1) {
     if (lead >= 0x80)
        return 0;  // a continuation byte, or a lead byte without its sequence
     *Char = wchar_t(lead);
     return 1;
     }
  unsigned long v = lead & (0x7F >> n);
  for (size_t i = 1; i < n; i++)
      v = v << 6 | ((unsigned char)s[At + i] & 0x3F);
  if (v < least[n] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
     return 0;
  *Char = wchar_t(v);
  return n;
}

// Decodes one character in another character set with Cd; 0 bytes when the
// bytes at At are no character.
size_t DecodeOther(iconv_t Cd, const std::string &s, size_t At, wchar_t *Char)
{
  for (size_t n = 1; n <= 4 && At + n <= s.size(); n++) {
      char *in = const_cast<char *>(s.data() + At);
      size_t inLeft = n;
      wchar_t out[2];
      char *op = reinterpret_cast<char *>(out);
      size_t outLeft = sizeof(out);
      iconv(Cd, nullptr, nullptr, nullptr, nullptr);
      size_t r = iconv(Cd, &in, &inLeft, &op, &outLeft);
      if (r != size_t(-1) && inLeft == 0 && op > reinterpret_cast<char *>(out)) {
         *Char = out[0];
         return n;
         }
      if (r == size_t(-1) && errno != EINVAL)
         return 0;  // an invalid sequence, not an incomplete one
      }
  return 0;
}

// Character widths are Unicode's, whatever the process's locale: measured
// under a UTF-8 locale when there is one.
class WidthLocale {
public:
  WidthLocale()
  {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    saved = utf8 ? uselocale(utf8) : locale_t(0);
  }
  ~WidthLocale()
  {
    if (saved)
       uselocale(saved);
  }
private:
  locale_t saved;
  };

bool IsControl(wchar_t c)
{
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

const char *Placeholder()
{
  return cCharSetConv::SystemCharacterTable() ? "?" : "\xEF\xBF\xBD";
}

std::vector<Glyph> Glyphs(const std::string &Text)
{
  std::vector<Glyph> glyphs;
  const char *table = cCharSetConv::SystemCharacterTable();
  iconv_t cd = table ? iconv_open("WCHAR_T", table) : iconv_t(-1);
  bool utf8 = !table;
  WidthLocale widths;
  for (size_t at = 0; at < Text.size(); ) {
      wchar_t c = 0;
      size_t n = utf8 ? DecodeUtf8(Text, at, &c) : cd != iconv_t(-1) ? DecodeOther(cd, Text, at, &c) : 0;
      if (!n && !utf8 && cd == iconv_t(-1) && (unsigned char)Text[at] < 0x80) {
         c = (unsigned char)Text[at];  // a character set iconv lacks: ASCII at least
         n = 1;
         }
      Glyph g{ at, at + (n ? n : 1), L"", "", 1, false, false };
      int w = n ? wcwidth(c) : -1;
      if (n && c == L'\n') {
         g.lineFeed = true;
         g.columns = 0;
         }
      else if (n && (c == L' ' || c == L'\t')) {
         g.wide = L" ";
         g.shown = " ";
         g.blank = true;
         }
      else if (!n || IsControl(c) || w < 0) {
         g.wide = std::wstring(1, replacement);
         g.shown = Placeholder();
         }
      else if (w == 0) {
         if (glyphs.empty() || glyphs.back().lineFeed) {
            glyphs.push_back(Glyph{ at, at, L" ", " ", 1, false, false });
            }
         Glyph &base = glyphs.back();
         base.wide += c;
         base.shown.append(Text, at, n);
         base.to = at + n;
         at += n;
         continue;
         }
      else {
         g.wide = std::wstring(1, c);
         g.shown = Text.substr(at, n);
         g.columns = w;
         }
      glyphs.push_back(g);
      at = g.to;
      }
  if (cd != iconv_t(-1))
     iconv_close(cd);
  return glyphs;
}

int Columns(const std::vector<Glyph> &Glyphs)
{
  int n = 0;
  for (const Glyph &g : Glyphs)
      n += g.columns;
  return n;
}

std::vector<TextRow> WrapText(const std::string &Text, int Columns)
{
  std::vector<Glyph> g = Glyphs(Text);
  std::vector<TextRow> rows;
  if (Columns < 1)
     Columns = 1;
  auto From = [&](size_t i) { return i < g.size() ? g[i].from : Text.size(); };
  size_t start = 0;      // first glyph of the row being built
  bool wrapped = false;  // that row goes on from one that wrapping broke
  size_t breakAt = 0;    // where a row broken now would end, 0 for nowhere
  size_t resumeAt = 0;   // and the glyph the next row would start with
  int used = 0;          // columns of the glyphs [start, i)
  // Ends the row before glyph End (a wrapped row without the blanks at its
  // end); the next row starts with glyph Next.
  auto Break = [&](size_t End, size_t Next, bool Wrapped) {
    while (Wrapped && End > start && g[End - 1].blank)
          End--;
    rows.push_back(TextRow{ From(start), End > start ? From(End) : From(start) });
    start = Next;
    wrapped = Wrapped;
    breakAt = 0;
    };
  for (size_t i = 0; i < g.size(); i++) {
      if (g[i].lineFeed) {
         Break(i, i + 1, false);
         used = 0;
         continue;
         }
      if (g[i].blank && i == start && wrapped) {
         start = i + 1;  // a wrapped row starts with its first word
         continue;
         }
      if (g[i].blank && used + g[i].columns > Columns) {
         Break(i, i + 1, true);  // the blank that does not fit is the break
         used = 0;
         continue;
         }
      while (used + g[i].columns > Columns && i > start) {
            // Back to the last place to break, else right here.
            if (breakAt > start)
               Break(breakAt, resumeAt, true);
            else
               Break(i, i, true);
            used = 0;
            for (size_t k = start; k < i; k++)
                used += g[k].columns;
            }
      if (g[i].blank && i > start) {
         breakAt = i;
         resumeAt = i + 1;
         }
      else if (g[i].shown == "-" && i > start && !g[i - 1].blank)
         breakAt = resumeAt = i + 1;
      used += g[i].columns;
      }
  if (!(wrapped && start == g.size()) || rows.empty())
     rows.push_back(TextRow{ From(start), Text.size() });
  return rows;
}

} // namespace hoststate
