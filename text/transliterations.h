// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The generated stand-ins for characters a character set lacks
// (text/transliterations.cpp, written by scripts/make-text-tables.py). Each
// is a list of alternatives, to be tried in order against the set: our own
// choice, the base letter of Unicode's decomposition, the C library's
// transliterations, a compatibility decomposition.
#pragma once

extern const char TransliterationText[];            ///< the stand-ins, UTF-8, one after the other; a zero byte separates two alternatives
extern const unsigned int TransliterationCodes[];   ///< the code points that have one, ascending
extern const unsigned int TransliterationStarts[];  ///< where each starts; one more for the end
extern const unsigned int TransliterationCount;
