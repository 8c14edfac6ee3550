// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The screen as termhost draws it, cell by cell: the title, the menu area
// (rows or text, with a scroll bar when there is more than fits), the
// message line and the colour buttons. Interactive mode paints a frame with
// ncurses; script mode prints one.
#pragma once

#include <string>
#include <vector>
#include "hoststate.h"

namespace termhost {

enum Style {
  styleText, styleTitle, styleCurrent, styleRed, styleGreen, styleYellow, styleBlue,
  styleStatus, styleInfo, styleWarning, styleError, styleScrollbar, styleHint,
};

// One column of the screen. A glyph two columns wide is in its first cell;
// the second is covered.
struct Cell {
  std::wstring wide = L" ";  // drawn, as code points (a letter and its combining marks)
  std::string shown = " ";   // the same in the system character set
  Style style = styleText;
  bool covered = false;
  };

// What the message line shows: nothing, a message, or (interactive mode)
// the key hint.
struct MessageLine {
  bool shown = false;
  eMessageType type = mtStatus;
  std::string text;
  };

// The menu area a screen of Columns x Lines has: its rows, and the columns
// of its text (the screen less the margins and the scroll bar).
int AreaLines(int Lines);
int TextColumns(int Columns);
// Sizes the screen model's menu and text area for a screen of Columns x Lines.
void SetModelSize(int Columns, int Lines);

// The message line: Timed when it is shown, else the status message while
// one is up.
MessageLine WithStatusLine(const MessageLine &Timed);

// The key reminder for the message line of a screen Columns wide: as many
// of its parts as fit whole, the most needed first (q=quit comes first and
// always; it is cut when even it does not fit).
std::string KeyHint(int Columns);

class Frame {
public:
  // The screen model drawn at Columns x Lines (each at least 1); Hint goes
  // to the message line when no message is shown ("" for none).
  Frame(const hoststate::Screen &Screen, const MessageLine &Message, int Columns, int Lines, const std::string &Hint = "");
  int Columns() const { return columns; }
  int Lines() const { return lines; }
  const Cell &At(int Line, int Column) const { return cells[size_t(Line)][size_t(Column)]; }
  // Line's text in the system character set, blanks at its end dropped.
  std::string Text(int Line) const;
private:
  void Fill(int Line, int From, int Count, Style Style);
  // Text's glyphs from (Line, Column) on, at most Count columns; a glyph
  // that would not fit whole is left out, and so is the rest.
  void Put(int Line, int Column, const std::string &Text, int Count, Style Style);
  void PutGlyph(int Line, int Column, const std::wstring &Wide, const std::string &Shown, int Width, Style Style);
  void DrawScrollbar(int Top, int Rows, int Total, int Shown, int Offset);
  int columns, lines;
  std::vector<std::vector<Cell>> cells;
  };

} // namespace termhost
