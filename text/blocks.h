// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers the cleaning reads plain text and tags with, and its
// byte search: SSE2 where the target has it (x86-64), else
// the portable kernel. Chosen here, once; DEVEREZU_BLOCKS_PORTABLE set
// takes the portable kernel anywhere (the benchmark measures it so).
#pragma once

#include "text/blocks_portable.h"
#include "text/blocks_scalar.h"

#if defined(DEVEREZU_BLOCKS_PORTABLE)
namespace blocks = portableblocks;
#elif defined(__SSE2__)
#include "text/blocks_sse2.h"
namespace blocks = sse2blocks;
#else
namespace blocks = portableblocks;
#endif
