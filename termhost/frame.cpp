// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The screen as drawn: layout of title, menu area, scroll bar, message line
// and buttons.
#include "frame.h"
#include "glyphs.h"
#include "vdr/tools.h"

namespace termhost {

namespace {

// Lines of the screen: the title on top, the message line and the buttons
// at the bottom, the menu area between.
const int titleLine = 0;
const int firstAreaLine = 1;
// Left of the title, a message, the hint: one blank column on either side.
const int margin = 1;

Style MessageStyle(eMessageType Type)
{
  switch (Type) {
    case mtInfo:    return styleInfo;
    case mtWarning: return styleWarning;
    case mtError:   return styleError;
    default:        return styleStatus;
    }
}

} // namespace

// On a 40-column screen 38 columns remain for the hint. The first four parts with their gaps take
// 36 and "m=Menu" would make it 44, so the hint ends after "r/g/y/b". The parts are plain ASCII,
// so bytes count as columns.
std::string KeyHint(int Columns)
{
  static const char *const parts[] = {
    "q=quit", "Enter=Ok", "Bksp=Back", "r/g/y/b", "m=Menu", "Arrows PgUp PgDn Home End",
  };
  int width = Columns - 2 * margin;
  std::string hint = parts[0];
  for (size_t i = 1; i < sizeof(parts) / sizeof(parts[0]); i++) {
      std::string longer = hint + "  " + parts[i];
      // Stops at the first part that is too long, even if a later one would fit, so that the parts
      // keep their order of need.
      if (int(longer.size()) > width)
         break;
      hint = longer;
      }
  return hint;
}

// The three lines taken off are the title, the message line and the buttons: 24 lines leave 21.
// Very low screens still get one row, at the cost of the lines below it.
int AreaLines(int Lines)
{
  return Lines > 4 ? Lines - 3 : 1;
}

// Of 80 columns 77 are left for text: column 0 and column 78 stay blank, and column 79 is the
// scroll bar's.
int TextColumns(int Columns)
{
  return Columns > 4 ? Columns - 3 : 1;
}

// The model has to be sized with the same two functions the Frame uses, or its offsets would not
// match the rows drawn.
void SetModelSize(int Columns, int Lines)
{
  hoststate::SetScreenSize(TextColumns(Columns), AreaLines(Lines));
}

MessageLine WithStatusLine(const MessageLine &Timed)
{
  // A timed message hides the status message without clearing it, so the status text is back once
  // the timed one has gone.
  if (Timed.shown || hoststate::StatusLine().empty())
     return Timed;
  MessageLine line;
  line.shown = true;
  line.type = mtStatus;
  line.text = hoststate::StatusLine();
  return line;
}

Frame::Frame(const hoststate::Screen &Screen, const MessageLine &Message, int Columns, int Lines, const std::string &Hint)
: columns(Columns > 0 ? Columns : 1), lines(Lines > 0 ? Lines : 1),
  cells(size_t(lines), std::vector<Cell>(size_t(columns)))
{
  // These take the members, which are at least 1, and not the parameters.
  int area = AreaLines(lines);
  int width = TextColumns(columns);
  // The bar is filled first because Put only styles the cells its glyphs occupy.
  Fill(titleLine, 0, columns, styleTitle);
  Put(titleLine, margin, Screen.open ? Screen.title : "(no menu open: m = Menu, q = quit)", columns - 2 * margin, styleTitle);
  if (Screen.open) {
     int line = firstAreaLine;
     for (size_t i = 0; i < Screen.rows.size() && line < firstAreaLine + area; i++, line++) {
         Style style = int(i) == Screen.current ? styleCurrent : styleText;
         // The last column is left out, as it belongs to the scroll bar.
         if (style == styleCurrent)
            Fill(line, 0, columns - 1, style);
         Put(line, 1, Screen.rows[i], width, style);
         }
     // The rows are only the visible part of the list, so the bar needs the list's total and
     // offset.
     if (Screen.listTotal > area)
        DrawScrollbar(firstAreaLine, area, Screen.listTotal, area, Screen.listOffset);
     if (Screen.hasText) {
        // Text goes on at the line where the rows ended and stops at the end of the area.
        int shown = Screen.TextRowsShown();
        for (int r = 0; r < shown && line < firstAreaLine + area; r++, line++)
            Put(line, 1, Screen.textRows[size_t(Screen.textOffset + r)], width, styleText);
        int total = int(Screen.textRows.size());
        if (total > shown)
           DrawScrollbar(firstAreaLine, area, total, shown, Screen.textOffset);
        }
     }
  int messageLine = lines - 2, buttonLine = lines - 1;
  // On a screen of three lines the message line would fall on the only area line, so the area wins
  // and no message is drawn.
  if (messageLine > firstAreaLine) {
     if (Message.shown) {
        Style style = MessageStyle(Message.type);
        Fill(messageLine, 0, columns, style);
        Put(messageLine, 1, Message.text, columns - 2, style);
        }
     else if (!Hint.empty())
        Put(messageLine, 1, Hint, columns - 2, styleHint);
     }
  if (Screen.open && buttonLine > firstAreaLine) {
     static const Style styles[4] = { styleRed, styleGreen, styleYellow, styleBlue };
     // With 80 columns each button has 20: a bar of 19 and a blank column that parts it from the
     // next. Columns left over by the division stay blank at the right.
     int w = columns / 4;
     for (int i = 0; i < 4; i++) {
         if (Screen.buttons[i].empty() || w < 2)
            continue;
         Fill(buttonLine, i * w, w - 1, styles[i]);
         // Centring needs the width in screen columns, which bytes would not give for UTF-8 text.
         // A blue "Impressum" takes 9 of 19 columns, so it starts 5 into its bar, at column 65.
         int n = hoststate::Columns(hoststate::Glyphs(Screen.buttons[i]));
         Put(buttonLine, i * w + (n < w - 1 ? (w - 1 - n) / 2 : 0), Screen.buttons[i], w - 1, styles[i]);
         }
     }
}

std::string Frame::Text(int Line) const
{
  std::string s;
  for (const Cell &c : cells[size_t(Line)])
      if (!c.covered)
         s += c.shown;
  // A line of nothing but blanks gives npos and becomes the empty string.
  size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

void Frame::Fill(int Line, int From, int Count, Style Style)
{
  if (Line < 0 || Line >= lines)
     return;
  for (int x = From < 0 ? 0 : From; x < From + Count && x < columns; x++)
      cells[size_t(Line)][size_t(x)] = Cell{ L" ", " ", Style, false };
}

// Does no clipping: the caller must make sure that the line and all Width columns lie on the
// screen.
void Frame::PutGlyph(int Line, int Column, const std::wstring &Wide, const std::string &Shown, int Width, Style Style)
{
  cells[size_t(Line)][size_t(Column)] = Cell{ Wide, Shown, Style, false };
  for (int k = 1; k < Width; k++)
      cells[size_t(Line)][size_t(Column + k)] = Cell{ L"", "", Style, true };
}

void Frame::Put(int Line, int Column, const std::string &Text, int Count, Style Style)
{
  if (Line < 0 || Line >= lines || Column < 0)
     return;
  int end = Column + Count < columns ? Column + Count : columns;
  int x = Column;
  for (const hoststate::Glyph &g : hoststate::Glyphs(Text)) {
      if (g.lineFeed)
         continue;  // a row has none; a message could
      // A wide glyph with just one column left ends the text here, so its covered cell can't run
      // past the end.
      if (x + g.columns > end)
         break;
      PutGlyph(Line, x, g.wide, g.shown, g.columns, Style);
      x += g.columns;
      }
}

// As the host's skins draw one: a track the height of the area, and on it a
// thumb whose length is the part shown and whose place is the part above.
void Frame::DrawScrollbar(int Top, int Rows, int Total, int Shown, int Offset)
{
  int x = columns - 1;
  if (x < 1 || Total <= 0)
     return;
  // Rounded to the nearest row: 21 of 100 entries in 21 rows give a thumb of 4. At offset 40 it
  // starts at row 8, at offset 79 at row 17, its lowest place.
  int length = (Rows * Shown + Total / 2) / Total;
  // In a very long list the length rounds to 0, and the thumb would vanish.
  if (length < 1)
     length = 1;
  if (length > Rows)
     length = Rows;
  int at = Offset <= 0 ? 0 : Offset + Shown >= Total ? Rows - length : (Rows * Offset + Total / 2) / Total;
  // Rounding can push the thumb too low: with 21 of 1000 entries shown at offset 978 it comes to
  // row 21, and the last one is 20.
  if (at > Rows - length)
     at = Rows - length;
  // VDR has no character table set when the system uses UTF-8; other character sets get ASCII
  // signs.
  bool utf8 = !cCharSetConv::SystemCharacterTable();
  for (int r = 0; r < Rows && Top + r < lines; r++) {
      bool thumb = r >= at && r < at + length;
      if (utf8)
         PutGlyph(Top + r, x, thumb ? L"\u2588" : L"\u2502", thumb ? "\xE2\x96\x88" : "\xE2\x94\x82", 1, styleScrollbar);
      else
         PutGlyph(Top + r, x, thumb ? L"#" : L"|", thumb ? "#" : "|", 1, styleScrollbar);
      }
}

} // namespace termhost
