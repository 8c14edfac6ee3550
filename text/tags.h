// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The fast path's striphtml: the paragraph row applied inside the tag loop,
// the loop going from bracket to bracket, the entity table in one pass.
#pragma once

namespace fast {

/// striphtml (text/tools.h) for the built-in tables: false, with Text
/// untouched, when they don't allow the fast path.
bool striphtml(char *Text);

}  // namespace fast
