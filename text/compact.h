// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The fast path's compacting copy: in a UTF-8 system the conversion and
// compactspace of the setter pipeline in one pass.
#pragma once

#include <stddef.h>

namespace fast {

/// What converting Raw from UTF-8 to UTF-8 into Buffer (room Room, always
/// terminated) and then compactspace give: the longest run of whole
/// sequences from the start that the C library's decoder accepts and that
/// fits in Room - 1 bytes, white space around it removed and each run
/// inside cut to its first byte.
void CopyCompactUtf8(char *Buffer, size_t Room, const char *Raw);

}  // namespace fast
