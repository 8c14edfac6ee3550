// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's glyphs and text wrapping: every character takes the
// columns counted for it, and rows break between words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs.h"
#include "vdr/tools.h"

using ::testing::ElementsAreArray;

namespace {

class Glyphs : public ::testing::Test {
protected:
  void SetUp() override { cCharSetConv::SetSystemCharacterTable(nullptr); }
  void TearDown() override { cCharSetConv::SetSystemCharacterTable(nullptr); }
  };

const std::string Fffd = "\xEF\xBF\xBD";

// The glyphs as drawn, one string each, and the columns they take.
std::vector<std::string> Shown(const std::string &Text, int *Columns)
{
  // A line feed is listed as "LF" whatever its glyph holds, so its place in the sequence can be
  // checked although it adds no column.
  std::vector<std::string> shown;
  std::vector<hoststate::Glyph> g = hoststate::Glyphs(Text);
  for (const hoststate::Glyph &x : g)
      shown.push_back(x.lineFeed ? "LF" : x.shown);
  *Columns = hoststate::Columns(g);
  return shown;
}

TEST_F(Glyphs, EveryCharacterIsDrawnInTheColumnsCountedForIt)
{
  struct Case { const char *name; const char *table; std::string text; std::vector<std::string> shown; int columns; };
  const Case cases[] = {
    { "plain", nullptr, "ab", { "a", "b" }, 2 },
    { "tab as one space", nullptr, "a\tb", { "a", " ", "b" }, 3 },
    { "line feed takes no column", nullptr, "a\nb", { "a", "LF", "b" }, 2 },
    { "C0 controls", nullptr, "a\x01\x1b\r", { "a", Fffd, Fffd, Fffd }, 4 },
    { "DEL", nullptr, "\x7f", { Fffd }, 1 },
    { "C1 controls", nullptr, "\xc2\x80x\xc2\x93\xc2\x9f", { Fffd, "x", Fffd, Fffd }, 4 },
    { "bytes that are no UTF-8", nullptr, "\xff\xc0\xaf\xed\xa0\x80", { Fffd, Fffd, Fffd, Fffd, Fffd, Fffd }, 6 },
    { "cut sequence at the end", nullptr, "a\xe2\x82", { "a", Fffd, Fffd }, 3 },
    { "letters and a wide character", nullptr, "K\xc3\xa4s\xe6\x97\xa5", { "K", "\xc3\xa4", "s", "\xe6\x97\xa5" }, 5 },
    { "combining characters join their letter", nullptr, "e\xcc\x81\xcc\xa3x", { "e\xcc\x81\xcc\xa3", "x" }, 2 },
    { "a combining character without a letter", nullptr, "\xcc\x81" "a", { " \xcc\x81", "a" }, 2 },
    { "unassigned code point", nullptr, "\xcd\xb8", { Fffd }, 1 },
    { "Latin-1 letters", "ISO-8859-1", "K\xe4se", { "K", "\xe4", "s", "e" }, 4 },
    { "Latin-1 C1 bytes", "ISO-8859-1", "\x85\x93x", { "?", "?", "x" }, 3 },
    { "Latin-9 euro sign", "ISO-8859-15", "\xa4", { "\xa4" }, 1 },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      cCharSetConv::SetSystemCharacterTable(c.table);
      int columns = -1;
      EXPECT_THAT(Shown(c.text, &columns), ElementsAreArray(c.shown));
      EXPECT_EQ(columns, c.columns);
      // The glyphs stand for every byte of the text, in order.
      size_t at = 0;
      for (const hoststate::Glyph &g : hoststate::Glyphs(c.text)) {
          EXPECT_EQ(g.from, at);
          EXPECT_GT(g.to, g.from);
          at = g.to;
          }
      EXPECT_EQ(at, c.text.size());
      }
}

// The rows of Text wrapped at Columns.
std::vector<std::string> Rows(const std::string &Text, int Columns)
{
  std::vector<std::string> rows;
  // A row is a byte range with its end excluded. Blanks and line feeds at a break belong to no
  // row, so joining the rows does not give the text back.
  for (const hoststate::TextRow &r : hoststate::WrapText(Text, Columns))
      rows.push_back(Text.substr(r.from, r.to - r.from));
  return rows;
}

TEST_F(Glyphs, WrappingBreaksBetweenWordsAndOnlyBreaksWordsWiderThanARow)
{
  struct Case { const char *name; std::string text; int columns; std::vector<std::string> rows; };
  // "well-known" needs 10 columns, so at 8 it breaks after the hyphen; "known fact" is also 10 and
  // breaks at the blank. Three wide characters need 6 columns, so only two fit in 5. A final line
  // feed adds an empty row, but a trailing blank does not.
  const Case cases[] = {
    { "words stay whole, no row starts with a blank", "under the general laws", 12, { "under the", "general laws" } },
    { "a row exactly full", "abc def", 3, { "abc", "def" } },
    { "blank runs at a break vanish", "ab   cd  ef", 4, { "ab", "cd", "ef" } },
    { "a word wider than a row", "abcdefghij xy", 4, { "abcd", "efgh", "ij", "xy" } },
    { "after a hyphen inside a word", "well-known fact", 8, { "well-", "known", "fact" } },
    { "a leading hyphen is no break", "-abcdef", 4, { "-abc", "def" } },
    { "line feeds and blank lines", "a\n\nb c\n", 10, { "a", "", "b c", "" } },
    { "blanks a line begins with stay", "a\n  b", 10, { "a", "  b" } },
    { "wide characters take two columns", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 5, { "\xe6\x97\xa5\xe6\x9c\xac", "\xe8\xaa\x9e" } },
    { "combining characters take none", "e\xcc\x81" "e\xcc\x81" "e\xcc\x81", 3, { "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" } },
    { "a C1 character takes one", "ab\xc2\x85" "cd", 3, { "ab\xc2\x85", "cd" } },
    { "a trailing blank makes no row", "abc ", 3, { "abc" } },
    { "the empty text is one empty row", "", 5, { "" } },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_THAT(Rows(c.text, c.columns), ElementsAreArray(c.rows));
      }
}

TEST_F(Glyphs, WrappedRowsKeepEveryWordOfALongParagraphInOrder)
{
  // 7 KB in one paragraph of words of varied length.
  std::string text;
  std::vector<std::string> words;
  for (int i = 0; text.size() < 7000; i++) {
      // The number makes every word unique, so a lost, repeated or swapped word shows in the final
      // comparison. The length varies with up to eight x: i = 107 gives "w107" plus eight, 12
      // characters.
      std::string w = "w" + std::to_string(i) + std::string(size_t(i % 9), 'x');
      words.push_back(w);
      text += (i ? " " : "") + w;
      }
  // Every width exceeds the longest word, so no word may be split; a narrower one would break
  // words into pieces that no longer match the list.
  for (int columns : { 13, 37, 77, 197 }) {  // the longest word has 12
      SCOPED_TRACE(columns);
      std::vector<std::string> seen;
      for (const std::string &row : Rows(text, columns)) {
          int width = -1;
          Shown(row, &width);
          EXPECT_LE(width, columns) << row;
          EXPECT_NE(row.front(), ' ') << row;
          EXPECT_NE(row.back(), ' ') << row;
          // Splits the row at single blanks. Two blanks in a row, or one at the end, would add an
          // empty string to seen and fail the comparison; the <= lets the loop reach that last
          // empty piece.
          for (size_t from = 0; from <= row.size(); ) {
              size_t to = row.find(' ', from);
              seen.push_back(row.substr(from, to == std::string::npos ? std::string::npos : to - from));
              if (to == std::string::npos)
                 break;
              from = to + 1;
              }
          }
      // Compares across all rows of this width, so order and completeness are checked over the row
      // breaks too.
      EXPECT_EQ(seen, words);
      }
}

} // namespace
