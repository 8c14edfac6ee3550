// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The character sets Expat doesn't know itself, read through iconv's tables.
#pragma once

#include <expat.h>

/// Expat's unknown-encoding handler: fills Info for the set Name when iconv
/// knows it and Expat can read it byte-wise (every ASCII byte one character,
/// a character's length given by its first byte, at most 4 bytes, every
/// character within U+FFFF). A byte or sequence the set leaves undefined is
/// marked invalid, so Expat reports it as a parse error. The tables are built
/// once per set and kept for later parses (Info needs no release). Returns
/// XML_STATUS_ERROR for any other name, which fails the parse.
int XMLCALL UnknownEncodingHandler(void *EncodingHandlerData, const XML_Char *Name, XML_Encoding *Info);

/// Whether Name (any spelling Expat or iconv takes) is ISO-8859-1,
/// ISO-8859-15, windows-1252 or US-ASCII: iconv reads it byte for byte as
/// one of those sets reads it.
bool IsLatinSet(const char *Name);
