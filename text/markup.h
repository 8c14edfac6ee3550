// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// HTML read as text: tags, comments and script contents removed, character
// references decoded, white space and line breaks laid out as HTML shows
// them.
#pragma once

#include <stddef.h>

/// Cleans the Length bytes of UTF-8 at In into Out and terminates it; Out
/// may be In if the text holds no U+0080..U+009F (it then never grows).
/// At most Limit bytes are written before the terminator (Out has Limit + 1
/// bytes of room); More tells whether text was left out for lack of room. Returns the length.
///
/// A tag is '<' followed by an ASCII letter, by '/' and a letter, by '!' or
/// by '?', and runs to the next '>' outside a quoted attribute value (a
/// quote opens one only right after '='); "<!--" runs to "-->". Any other
/// '<' and every '>' outside a tag are text. A tag or comment still open at
/// the end drops the rest. The contents of script and style up to their end
/// tag go too. Every reference is decoded once (text/references.h); zero-
/// width characters (U+200B..U+200D, U+2060, U+FEFF), the variation
/// selectors (U+FE00..U+FE0F) and control characters other than white space
/// go; U+0080..U+009F are read as the windows-1252 characters of those
/// bytes, the five it leaves undefined going too.
/// Every run of white space (tab, line feed, form
/// feed, carriage return, space, U+00A0) is one space, except that inside
/// pre a line break stays one. Between two pieces of text stand as many
/// line breaks as br tags (and pre line breaks), at least one where a block
/// boundary is, at most two; no line starts or ends with a space, and the
/// text neither starts nor ends with white space. For OneLine every line
/// break becomes a space. The text ends at its first invalid UTF-8
/// sequence outside markup.
size_t CleanMarkup(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine, bool &More);
