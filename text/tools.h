// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: character-set conversion, HTML read as text, and the
// table-driven replacer.
#pragma once

#include <vdr/tools.h>

/// One row of a replacement table: a key and the value that replaces it.
struct tHtmlReplace {
  const char *key;
  const char *value;
  };

/// Converts Length bytes of In from the set From to the set To into Out
/// (room OutRoom, not terminated). Returns the bytes written, or -1; on -1
/// the bytes converted before the stop stay in Out.
int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To);

/// Applies the first Count rows of Table to Text in place, each row until its
/// key no longer occurs, searching from the start after every replacement.
/// A value longer than its key stops it with an error log. Rows with an
/// empty key, and rows that replace a key by itself, are skipped: they would
/// never end. Returns Text; null for a null text or table.
char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count);

/// Reads the UTF-8 text as HTML in place (text/markup.h): tags, comments,
/// script contents and hidden elements removed, every character reference
/// decoded once, white space laid out as HTML shows it, paragraphs set
/// apart, list items marked. A text that grows (list markers, tabs in pre,
/// U+0080..U+009F read as windows-1252) is cut to the bytes it had, at a
/// character and trimmed. Returns Text; null for null.
char *striphtml(char *Text);

/// striphtml for a text shown on one line, a title: its line breaks become
/// spaces.
char *striphtmlline(char *Text);

/// realloc() for an existing block, malloc() for null.
void *myrealloc(void *Block, unsigned int Size);
