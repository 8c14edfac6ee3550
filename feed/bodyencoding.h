// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Which encoding a feed body is read in where what it says is wrong: a
// Latin declaration over UTF-8 bytes, or no declaration over bytes that
// aren't UTF-8.
#pragma once

#include <stddef.h>
#include <string.h>

#include <string>

/// White space as XML has it.
inline bool IsXmlSpace(char C)
{
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

/// Past the white space and UTF-8 byte order marks at the start of the
/// Length bytes at Body. Lines counts the line feeds passed, Bom tells
/// whether a byte order mark was among them.
const char *PastLeadingSpace(const char *Body, size_t Length, long &Lines, bool &Bom);

/// Whether an XML declaration ("<?xml" and white space) starts at P, before End.
inline bool StartsDeclaration(const char *P, const char *End)
{
  return End - P >= 6 && memcmp(P, "<?xml", 5) == 0 && IsXmlSpace(P[5]);
}

/// The encoding name the XML declaration at the start of Body gives (after
/// white space and byte order marks), or "" if there is none; Bom tells
/// whether a byte order mark stands among that white space or a UTF-16
/// one at the start.
std::string DeclaredEncoding(const char *Body, size_t Length, bool &Bom);

/// Whether a body that declares Declared is to be read as UTF-8: Declared
/// is ISO-8859-1, ISO-8859-15, windows-1252 or US-ASCII (any spelling Expat
/// or iconv takes) and the body is valid UTF-8 with a character beyond
/// ASCII, which real Latin-1 text practically never is.
bool MislabelledUtf8(const std::string &Declared, const char *Body, size_t Length);

/// Whether a body without a declared encoding (Bom: whether it starts with
/// a byte order mark), read as UTF-8, is to be read in the viewer's
/// fallback encoding instead: no byte order mark, no UTF-16 as Expat
/// detects it (a zero byte among the first two), and bytes that aren't
/// UTF-8.
bool NeedsFallback(const char *Body, size_t Length, bool Bom);

/// The encoding browsers fall back to for a document without one, for the
/// language of Locale ("de_DE", "zh_TW"; null or unknown: windows-1252).
const char *FallbackEncoding(const char *Locale);
