// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers the cleaning reads plain text and tags with, and its
// byte search: SSE2 where the target has it, else the scalar twins. Chosen
// here, once.
#pragma once

#include "text/blocks_scalar.h"

#if defined(__SSE2__)
#include "text/blocks_sse2.h"
namespace blocks = sse2blocks;
#else
namespace blocks = scalarblocks;
#endif
