// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The fast path's conversion into the system character set: the setter
// pipeline's conversion step with one converter kept per target set.
#pragma once

#include <stddef.h>

namespace fast {

/// Converts the UTF-8 text Raw into Buffer (room Room, always terminated) in
/// the character set Set. A character the set lacks becomes "?" and
/// conversion goes on; invalid input, an incomplete sequence at the end or a
/// full buffer end the text at a character boundary; a converter that can't
/// be opened leaves it empty. Gives what a converter opened for just this
/// text gives.
void ConvertText(char *Buffer, size_t Room, const char *Raw, const char *Set);

}  // namespace fast
