// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// HTML read as text: tags, comments, script contents and hidden elements
// removed, character references decoded, white space, paragraphs and list
// items laid out as HTML shows them.
#pragma once

#include <stddef.h>

/// Cleans the Length bytes of UTF-8 at In into Out and terminates it; Out
/// must not overlap In. At most Limit bytes are written before the
/// terminator (Out has Limit + 1 bytes of room); More tells whether text
/// was left out for lack of room, Lead how many bytes of a list marker the
/// text starts with (0 for none). Returns the length.
///
/// A tag is '<' followed by an ASCII letter, by '/' and a letter, by '!' or
/// by '?', and runs to the next '>' outside a quoted attribute value (a
/// quote opens one only right after '='); "<!--" runs to "-->". Any other
/// '<' and every '>' outside a tag are text. A tag or comment still open at
/// the end drops the rest. The contents of script and style up to their end
/// tag go too, and so does an element whose start tag has the attribute
/// hidden or a style with display:none, up to its matching end tag (same-
/// named elements inside nest, one written <x/> doesn't); without one, or
/// for a void element or <x/>, only the start tag goes. Every reference is
/// decoded once (text/references.h); zero-width characters (U+200B..U+200D,
/// U+2060, U+FEFF), the variation selectors (U+FE00..U+FE0F) and control
/// characters other than white space go; U+0080..U+009F are read as the
/// windows-1252 characters of those bytes, the five it leaves undefined
/// going too.
///
/// Every run of white space (tab, line feed, form feed, carriage return,
/// space, U+00A0) is one space, except inside pre: there every space stays,
/// a tab up to the next multiple of eight columns, a line feed is a line
/// break, spaces at a line's end go, and a line break right after the
/// start tag isn't text. In a text without any tag white space with two or
/// more line breaks is a paragraph boundary. Between two pieces of text
/// stand as many line breaks as the greatest of: the br tags and pre line
/// breaks, 2 for a paragraph boundary, 1 for a line boundary (the start and
/// end tags text/tagactions.h's table gives either); at most two. The first text
/// of an li gets "• " before it in a ul or outside any list, "N. " in an ol
/// (N counting the list's items from 1 or from its start attribute, a whole
/// number of up to nine digits; lists nested more than 32 deep mark "• ");
/// a list's start or end or the li's end before any text drops the marker.
/// No line ends with a space, none starts with one outside pre, and the
/// text neither starts with a line break nor ends with white space. For
/// OneLine every line break becomes a space, pre keeps no spaces and no
/// marker is written. The text ends at its first invalid UTF-8 sequence
/// outside markup.
size_t CleanMarkup(const char *In, size_t Length, char *Out, size_t Limit, bool OneLine, bool &More, size_t &Lead);
