// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Which encoding a feed body is read in where what it says is wrong: a
// Latin declaration over UTF-8 bytes, or no declaration over bytes that
// aren't UTF-8.
#pragma once

#include <stddef.h>

#include <string>

/// Whether the Length bytes at Text are valid UTF-8; NonAscii tells whether
/// one of them lies beyond ASCII.
bool IsUtf8(const char *Text, size_t Length, bool &NonAscii);

/// The encoding name the XML declaration at the start of Body gives (after
/// white space and byte order marks), or "" if there is none; Bom tells
/// whether the body starts with a byte order mark.
std::string DeclaredEncoding(const char *Body, size_t Length, bool &Bom);

/// Whether the body declares ISO-8859-1, ISO-8859-15, windows-1252 or
/// US-ASCII (any spelling Expat or iconv takes) and is valid UTF-8 with a
/// character beyond ASCII: real Latin-1 text practically never is, so it is
/// to be read as UTF-8. Declared gets the declared name.
bool MislabelledUtf8(const char *Body, size_t Length, std::string &Declared);

/// Whether the body, read as UTF-8 for want of a declaration, is to be read
/// in the viewer's fallback encoding instead: no byte order mark, no
/// declared encoding, no UTF-16 as Expat detects it (a zero byte among the
/// first two), and bytes that aren't UTF-8.
bool NeedsFallback(const char *Body, size_t Length);

/// The encoding browsers fall back to for a document without one, for the
/// language of Locale ("de_DE", "zh_TW"; null or unknown: windows-1252).
const char *FallbackEncoding(const char *Locale);
