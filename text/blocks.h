// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The block classifiers the cleaning reads plain text and tags with, and its
// byte search: SSE2 where the target has it (x86-64), NEON on AArch64, else
// the portable kernel. Chosen here, once; DEVEREZU_BLOCKS_PORTABLE set
// takes the portable kernel anywhere (the benchmark measures it so).
//
// 32-bit ARM (Debian's armhf) takes the portable kernel, even on boards
// with NEON: armhf's baseline, ARMv7 with VFPv3-D16, has none, so NEON
// there could only be chosen at run time, and the kernels are inline in
// the cleaner's loops: such a choice means the cleaner built twice, or a
// call per block that costs what the block saves.
#pragma once

#include "text/blocks_portable.h"
#include "text/blocks_scalar.h"

#if defined(DEVEREZU_BLOCKS_PORTABLE)
namespace blocks = portableblocks;
#elif defined(__SSE2__)
#include "text/blocks_sse2.h"
namespace blocks = sse2blocks;
#elif defined(__aarch64__)
#include "text/blocks_neon.h"
namespace blocks = neonblocks;
#else
namespace blocks = portableblocks;
#endif
