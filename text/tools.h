// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: character-set conversion, HTML tag removal and decoding of a
// fixed set of character references.
//
// htmlcharconv and striphtml take the fast path (text/entities.h,
// text/tags.h) where it can give the result, else the reference path
// (text/reference.h); built with DEVEREZU_REFERENCE, all cleaning takes the
// reference path.
#pragma once

#include <vdr/tools.h>

/// One row of a replacement table: a key and the value that replaces it.
struct tHtmlReplace {
  const char *key;
  const char *value;
};

extern const tHtmlReplace ParagraphTable[];   ///< "<p>" becomes a line feed
extern const unsigned int ParagraphTableRows;
extern const tHtmlReplace EntityTable[];      ///< 47 references, UTF-8 values, in the order they apply
extern const unsigned int EntityTableRows;

/// The entity table with its letters in the character set Set, so stored
/// texts are wholly in that set; a letter the set lacks becomes "?". Null
/// (a UTF-8 system) gives EntityTable itself. Built once per set and kept:
/// the table stays valid.
const tHtmlReplace *EntityTableFor(const char *Set);

/// Converts Length bytes of In from the set From to the set To into Out
/// (room OutRoom, not terminated). Returns the bytes written, or -1; on -1
/// the bytes converted before the stop stay in Out.
int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To);

/// Applies the first Count rows of Table to Text in place, each row until its
/// key no longer occurs, searching from the start after every replacement.
/// A value longer than its key stops it with an error log. Returns Text;
/// null for a null text or table.
char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count);

/// Removes tags and decodes references in place: the paragraph table, then
/// the tag loop, then the entity table in the system character set.
/// Returns Text; null for null.
char *striphtml(char *Text);

/// realloc() for an existing block, malloc() for null.
void *myrealloc(void *Block, unsigned int Size);
