// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Which path cleans text: the build switch DEVEREZU_REFERENCE sends all of
// it to the reference path; otherwise the fast path takes what it can.
#pragma once

#if defined(DEVEREZU_REFERENCE)
constexpr bool ReferencePathOnly = true;
#else
constexpr bool ReferencePathOnly = false;
#endif
