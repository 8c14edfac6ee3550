// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The generated stand-ins for characters a character set lacks
// (text/transliterations.cpp, written by scripts/make-text-tables.py): a
// base letter from Unicode's decompositions, or our own ASCII stand-in.
#pragma once

extern const char TransliterationText[];            ///< the stand-ins, UTF-8, one after the other
extern const unsigned int TransliterationCodes[];   ///< the code points that have one, ascending
extern const unsigned short TransliterationStarts[]; ///< where each starts; one more for the end
extern const unsigned int TransliterationCount;
