// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: text as the screen draws it. A text in the system
// character set is cut into glyphs, each taking a fixed number of columns,
// and wrapped into rows of a given width as the host's text wrapper does.
// Not part of the plugin API.
#pragma once

#include <stddef.h>
#include <string>
#include <vector>

namespace hoststate {

// One drawn unit: a character with the combining characters that follow it.
struct Glyph {
  size_t from, to;     // the bytes of the text it stands for, [from, to)
  std::wstring wide;   // what is drawn, as Unicode code points
  std::string shown;   // the same in the system character set
  int columns;         // 1 or 2; 0 only for a line feed
  bool lineFeed;       // a line feed: ends a row, draws nothing
  bool blank;          // a space (or a tab): a row may break here
  };

// Text's glyphs. A tab is drawn as one space. A control character (C0 but
// line feed and tab, DEL, C1), a character no terminal can print and a byte
// that is no character of the system character set are each drawn as one
// placeholder column: U+FFFD in UTF-8, '?' in other character sets. A
// combining character joins the glyph before it (a space when there is none).
std::vector<Glyph> Glyphs(const std::string &Text);

// The placeholder in the system character set.
const char *Placeholder();

// The columns Glyphs' glyphs take in all.
int Columns(const std::vector<Glyph> &Glyphs);

// One row of wrapped text: the bytes [from, to) of the text.
struct TextRow {
  size_t from, to;
  };

// Text wrapped into rows of at most Columns columns: a line feed ends a row;
// a row that would grow too wide breaks after its last blank (the blank is
// not shown on either row) or after a hyphen inside a word, and a word wider
// than a whole row is broken where the row is full. Every text has at least
// one row; a text ending in a line feed ends in an empty row.
std::vector<TextRow> WrapText(const std::string &Text, int Columns);

} // namespace hoststate
