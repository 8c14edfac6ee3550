// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The parser's line number, through the call the Expat at hand offers
// without a deprecation warning.
#pragma once

#include <expat.h>
#include <stdint.h>

/// The line of Xml's current position (the error's after a failed
/// XML_Parse), counted from 1; 0 when Expat can't tell. Expat 2.9.0 adds
/// XML_GetCurrentLineNumber64 and deprecates the XML_Size variant.
inline uint64_t expatline(XML_Parser Xml)
{
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
  return XML_GetCurrentLineNumber64(Xml);
#else
  return XML_GetCurrentLineNumber(Xml);
#endif
}
