// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The generated tables of character references (text/namedreferences.cpp,
// written by scripts/make-text-tables.py).
#pragma once

/// One named reference: its name (without "&" and ";") at Offset in
/// NamedReferenceText, its value (UTF-8, never longer than "&name;") right
/// behind the name.
struct tNamedReference {
  unsigned short offset;
  unsigned char nameLength;
  unsigned char valueLength;
  };

extern const char NamedReferenceText[];
extern const tNamedReference NamedReferences[];  ///< sorted by the bytes of the names
extern const unsigned int NamedReferenceCount;
extern const unsigned int LongestReferenceName;   ///< the bytes of the longest name
/// The code points &#128; to &#159; stand for (windows-1252, as HTML reads them).
extern const unsigned short Windows1252High[32];
