// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What a tag does to the text around it, by its name.
#pragma once

#include <stddef.h>

enum eTagAction {
  taVanish,   ///< leaves no trace (b, i, a, span, img, and every unknown name)
  taBlock,    ///< a block boundary: at least one line break between the texts around it
  taBreak,    ///< br: one line break
  taSpace,    ///< td, th: a space
  taPre,      ///< a block boundary; inside it the text's own line breaks stay
  taDrop,     ///< script, style: the contents up to the end tag go too
  };

/// The action of the tag named by the N bytes at Name (letter case
/// ignored).
eTagAction TagAction(const char *Name, size_t N);
