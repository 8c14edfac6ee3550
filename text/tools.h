// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: character-set conversion, HTML tag removal and decoding of a
// fixed set of character references.
#pragma once

#include "host/tools.h"

// One row of a replacement table: every value is no longer than its key.
struct tHtmlReplace {
  const char *key;
  const char *value;
};

extern const tHtmlReplace ParagraphTable[];
extern const unsigned int ParagraphTableRows;
extern const tHtmlReplace EntityTable[];
extern const unsigned int EntityTableRows;  // 47

// Converts Length bytes of In from the set From to the set To into Out (room
// OutRoom, not terminated). Returns the bytes written, or -1.
int charsetconv(char *Out, int OutRoom, const char *In, int Length, const char *From, const char *To);

// Applies the first Count rows of Table to Text in place; null for null.
char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count);

// Removes tags and decodes references in place; null for null.
char *striphtml(char *Text);

// realloc() for an existing block, malloc() for null.
void *myrealloc(void *Block, unsigned int Size);
