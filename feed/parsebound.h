// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What one document may cost its parse. A feed is at most 1 MiB, yet its
// DTD can make Expat do far more work than its size: entities that expand
// into items or text, attribute defaults added to every element. Expat's
// own limit on entity expansion is set here for documents of that size;
// the rest is counted by the element-stack machine's handlers. Past any
// bound the parse stops (XML_StopParser) and fails as a document that is
// not well-formed does.
#pragma once

#include <expat.h>

#include "feed/transfer.h"

// Expat's limit: once entities have made Expat read more than the
// threshold, the bytes read may be at most this many times the document's.
const unsigned long long EntityThreshold = MaxBodyLength;
const float EntityAmplification = 8.0f;
// Ours: attributes the DTD declares, attributes its defaults add to the
// elements, items listed, the bytes their texts store, the elements open at
// once (Expat holds a few hundred bytes for each), and the time one parse
// may take. The memory a parse may hold stays within some 64 MB: the
// largest real feed stores 0.7 MB.
const unsigned int MaxAttributeDeclarations = 1000;
const unsigned int MaxDefaultedAttributes = 100000;
const unsigned int MaxItems = 100000;
const unsigned int MaxStoredBytes = 16777216;
const unsigned int MaxOpenElements = 131072;
const int MaxParseMilliseconds = 1000;

// What the work of one unit is: a handler call, an attribute, or this many
// bytes of a piece of text handed over, or of a field's raw text cleaned,
// converted and stored.
const unsigned int PieceBytesPerUnit = 32;
const unsigned int FieldBytesPerUnit = 16;

/// What a parse cost, as the bounds count it.
struct tParseCost {
  int milliseconds;
  unsigned int attributeDeclarations;
  unsigned int defaultedAttributes;
  unsigned int items;
  unsigned int storedBytes;
  unsigned int openElements;  // the most at once
  };

/// Sets Expat's limits on Xml (a parser not yet started), registers the
/// handler that counts the DTD's attribute declarations and starts the
/// counts and the clock of one parse. Every parse of a document runs
/// through it.
void ArmParseBound(XML_Parser Xml);

namespace parsebound {
/// Units of work the handlers may still do before the clock is read again;
/// 0 once a bound has stopped the parse, so that every count takes the
/// slow path, which tells.
extern unsigned int credit;
/// The slow path of a count: the stop, or the clock, which is due.
bool Spend(void);
/// Counts Units of work; false once a bound has stopped the parse.
inline bool Work(unsigned int Units)
{
  if (credit > Units) {
     credit -= Units;
     return true;
     }
  return Spend();
}
/// Whether the DTD has declared attributes so far.
extern bool attributesDeclared;
/// ParseBoundElement where it has: the attributes its defaults add counted.
bool CountAttributes(const XML_Char **Attributes);
/// The elements open at once; the slow path past the most so far.
extern unsigned int openElements;
extern unsigned int mostOpen;
bool CountOpen(void);
}

/// The handlers' part. Each returns false once a bound has stopped the
/// parse (Expat may still call a handler or two after the stop); the
/// handler then does nothing more. Inline: Expat calls the handlers for
/// every element and every piece of text, where a call would cost more
/// than the count.
/// Any handler call but an element start: counted, and every few thousand
/// the clock read.
inline bool ParseBoundStep(void)
{
  return parsebound::Work(1);
}

/// An element starts with these attributes (name, value, ..., null).
/// Without attribute declarations Expat adds no defaults, and what the
/// tags write is part of the document's own size: one unit.
inline bool ParseBoundElement(const XML_Char **Attributes)
{
  if (++parsebound::openElements > parsebound::mostOpen && !parsebound::CountOpen())
     return false;
  return parsebound::attributesDeclared ? parsebound::CountAttributes(Attributes) : ParseBoundStep();
}

/// An element ends.
inline bool ParseBoundElementEnd(void)
{
  if (parsebound::openElements)
     parsebound::openElements--;
  return ParseBoundStep();
}

/// A piece of text of Length bytes is handed over.
inline bool ParseBoundPiece(unsigned int Length)
{
  return parsebound::Work(1 + Length / PieceBytesPerUnit);
}

/// A field's raw text of Length bytes was cleaned, converted and stored
/// in Stored bytes: the work counted, the stored bytes against their bound.
bool ParseBoundField(size_t Length, size_t Stored);
/// An item is about to be listed: false, and the parse stopped, when the
/// list is full.
bool ParseBoundItem(void);

/// After XML_Parse on Xml: the clock stops, and a failure from Expat's
/// entity limit counts as a bound's.
void EndParseBound(XML_Parser Xml);

/// Whether a bound stopped the last parse: the document is hostile, not in
/// another encoding, and is not read again.
bool ParseStoppedByBound(void);

/// After a failed parse: logs at error level which bound stopped it, if one
/// did; nothing for a document that is simply not well-formed.
void LogParseBound(void);

/// The cost of the parse that ran last (within a parse: so far).
tParseCost LastParseCost(void);

/// Replaces the time bound (0: the default). For runs under instrumenting
/// tools, where a call takes many times as long, and the time bound's test.
void SetParseTimeBound(int Milliseconds);
