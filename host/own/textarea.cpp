// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's text area, as the host's text scroller keeps it: the text
// wrapped to the area's width, the first row shown, scrolling by rows.
#include "glyphs.h"
#include "hoststate.h"
#include "internal.h"

namespace hoststate {

namespace {

// The highest first row: the one that puts the last row at the bottom.
int MaxOffset(const Screen &s)
{
  int n = int(s.textRows.size()) - ScreenLines();
  return n > 0 ? n : 0;
}

} // namespace

int Screen::TextRowsShown() const
{
  int n = int(textRows.size());
  return n < ScreenLines() ? n : ScreenLines();
}

void WrapScreenText(size_t Keep)
{
  Screen &s = EditScreen();
  s.textRows.clear();
  s.textRowFrom.clear();
  if (s.hasText) {
     for (const TextRow &r : WrapText(s.text, ScreenColumns())) {
         s.textRows.push_back(s.text.substr(r.from, r.to - r.from));
         s.textRowFrom.push_back(r.from);
         }
     }
  s.textOffset = 0;
  ShowTextAt(Keep);
}

void SetScreenText(const char *Text, bool FixedFont)
{
  Screen &s = EditScreen();
  s.hasText = Text != nullptr;
  s.text = Text ? Text : "";
  s.fixedFont = FixedFont;
  WrapScreenText(0);
}

size_t TextPosition()
{
  return CurrentScreen().textAnchor;
}

void ShowTextAt(size_t Byte)
{
  Screen &s = EditScreen();
  int row = 0;
  while (size_t(row) + 1 < s.textRowFrom.size() && s.textRowFrom[size_t(row) + 1] <= Byte)
        row++;
  s.textOffset = row < MaxOffset(s) ? row : MaxOffset(s);
  s.textAnchor = Byte;
}

} // namespace hoststate

// --- cSkinDisplayMenu's text area ------------------------------------------------

void cSkinDisplayMenu::SetText(const char *Text, bool FixedFont)
{
  hoststate::SetScreenText(Text, FixedFont);
}

void cSkinDisplayMenu::Scroll(bool Up, bool Page)
{
  hoststate::Screen &s = hoststate::EditScreen();
  int step = Page ? s.TextRowsShown() : 1;
  int last = hoststate::MaxOffset(s);
  if (Up)
     s.textOffset = s.textOffset > step ? s.textOffset - step : 0;
  else if (s.textOffset < last)
     s.textOffset = s.textOffset + step < last ? s.textOffset + step : last;
  size_t r = size_t(s.textOffset);
  s.textAnchor = r < s.textRowFrom.size() ? s.textRowFrom[r] : 0;
}
