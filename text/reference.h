// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The reference path: the text functions and the setter pipeline in their
// plain form, one step after the other. It is what the fast path is tested
// against, what runs for a table the fast path can't take, and, built with
// DEVEREZU_REFERENCE, all the cleaning there is.
#pragma once

#include <stddef.h>

#include "text/tools.h"

namespace reference {

/// htmlcharconv (text/tools.h): row by row, each key searched from the start
/// of the text again after every replacement. Rows with an empty key, and
/// rows that replace a key by itself, are skipped: they would never end.
char *htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count);

/// striphtml (text/tools.h): the paragraph table, the tag loop one byte at a
/// time with a signed 8-bit nesting counter, the entity table of the system
/// character set.
char *striphtml(char *Text);

/// The setter pipeline on Raw (UTF-8, null taken as empty) for a field of
/// Room bytes: convert to the system character set (a character it lacks
/// becomes "?"), compactspace, for Strip striphtml, copy with Utf8Strn0Cpy.
/// Returns the cleaned text, valid until the next call, and its length in
/// Length.
const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length);

}  // namespace reference
