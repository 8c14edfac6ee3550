// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What a tag does to the text around it, by its name.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum eTagAction {
  taVanish,     ///< leaves no trace (b, i, a, span, img, and every unknown name)
  taSpace,      ///< td, th: a space
  taLine,       ///< a line boundary: at least one line break between the texts around it (div, dt, tr, …)
  taParagraph,  ///< a paragraph boundary: a blank line between them (p, h1..h6, blockquote, dl, table, figure, hr)
  taBreak,      ///< br: one line break
  taPre,        ///< a paragraph boundary; inside it the text's own spaces and line breaks stay
  taList,       ///< ul, ol: a paragraph boundary; the items inside are counted
  taItem,       ///< li: a line boundary; its first text gets the list's marker
  taDrop,       ///< script, style: the contents up to the end tag go too
  };

/// Key (0 for none yet) with the name's next byte C, in lower case: a name
/// of up to eight bytes is looked up as this number of its bytes.
/// C in lower case, for the ASCII letters.
constexpr char TagLower(char C)
{
  return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

constexpr uint64_t TagKeyStep(uint64_t Key, char C)
{
  return Key << 8 | (unsigned char)TagLower(C);
}

/// The action of the tag named by the N bytes at Name (letter case
/// ignored), Key being what TagKeyStep gives for them.
eTagAction TagAction(const char *Name, size_t N, uint64_t Key);

/// Whether the N bytes at Name (letter case ignored) name a void element
/// (img, br, input, …): one that has no contents and no end tag.
bool IsVoidElement(const char *Name, size_t N);
