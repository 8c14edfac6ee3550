// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The setter pipeline behind one seam: what a field stores of a raw text.
#pragma once

#include <stddef.h>

/// The raw text Raw (UTF-8 as the XML parser delivers it; null taken as
/// empty) cleaned for a field of Room bytes: converted to the system
/// character set (a character it lacks becomes "?"; invalid input, a full
/// room or a converter that can't be opened end the text at a character
/// boundary), compacted, for Strip also cleaned of tags and references.
/// Returns the text, at most Room - 1 bytes and valid until the next call
/// (it may be Raw itself), and its length in Length.
const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length);

namespace fast {

/// CleanText on the fast path.
const char *CleanText(const char *Raw, size_t Room, bool Strip, size_t &Length);

}  // namespace fast
