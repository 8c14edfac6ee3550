// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The parse's bounds: Expat's entity limit set for feeds of at most 1 MiB,
// and the counts and the clock the handlers keep.

// Expat declares its entity limits only where the program says the library
// reads DTDs; Debian's does (and its limits hold with or without us).
#define XML_DTD 1
#include "feed/parsebound.h"

#include <expat.h>
#include <time.h>
#include <vdr/tools.h>
#include "host/log.h"

namespace parsebound {
unsigned int credit = 0;
bool attributesDeclared = false;
unsigned int openElements = 0;
unsigned int mostOpen = 0;
}

namespace {

// The clock is read once per this many units of work (a handler call, an
// attribute): far below a millisecond of parsing on any machine.
const unsigned int ClockEvery = 4096;

enum eBound { bNone, bAttributeDeclarations, bDefaultedAttributes, bItems, bStoredBytes, bOpenElements, bTime, bEntities };

// The parse being bounded; one at a time, as the handlers' other state.
XML_Parser bounded = NULL;
eBound hit = bNone;
tParseCost cost = { 0, 0, 0, 0, 0, 0 };
struct timespec started;
int timeBound = 0;              // 0: MaxParseMilliseconds

int TimeBound(void)
{
  return timeBound ? timeBound : MaxParseMilliseconds;
}

int ElapsedMilliseconds(void)
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int((now.tv_sec - started.tv_sec) * 1000 + (now.tv_nsec - started.tv_nsec) / 1000000);
}

// Stops the parse for Bound; the first bound hit is the one reported.
bool Stop(eBound Bound)
{
  parsebound::credit = 0;
  if (hit == bNone) {
     hit = Bound;
     XML_StopParser(bounded, XML_FALSE);
     }
  return false;
}

// Every attribute the DTD declares; Expat compares each new one with those
// of its element declared before, so many of them cost time squared.
void XMLCALL AttlistDeclHandler(void *UserData, const XML_Char *ElementName, const XML_Char *AttributeName,
                                const XML_Char *Type, const XML_Char *Default, int IsRequired)
{
  (void)UserData;
  (void)ElementName;
  (void)AttributeName;
  (void)Type;
  (void)Default;
  (void)IsRequired;
  if (!parsebound::Work(1))
     return;
  parsebound::attributesDeclared = true;
  if (++cost.attributeDeclarations > MaxAttributeDeclarations)
     Stop(bAttributeDeclarations);
}

} // namespace

bool parsebound::Spend(void)
{
  if (hit != bNone)
     return false;
  credit = ClockEvery;
  cost.milliseconds = ElapsedMilliseconds();
  if (cost.milliseconds > TimeBound())
     return Stop(bTime);
  return true;
}

void ArmParseBound(XML_Parser Xml)
{
  bounded = Xml;
  hit = bNone;
  cost = tParseCost{ 0, 0, 0, 0, 0, 0 };
  parsebound::credit = ClockEvery;
  parsebound::attributesDeclared = false;
  parsebound::openElements = 0;
  parsebound::mostOpen = 0;
  XML_SetBillionLaughsAttackProtectionActivationThreshold(Xml, EntityThreshold);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(Xml, EntityAmplification);
  XML_SetAttlistDeclHandler(Xml, AttlistDeclHandler);
  clock_gettime(CLOCK_MONOTONIC, &started);
}

bool parsebound::CountAttributes(const XML_Char **Attributes)
{
  unsigned int n = 0;
  while (Attributes[2 * n])
        n++;
  if (!parsebound::Work(1 + n))
     return false;
  // Expat puts the attributes written in the tag first, those it added
  // from the DTD's defaults behind them.
  unsigned int written = (unsigned int)XML_GetSpecifiedAttributeCount(bounded) / 2;
  if (n > written) {
     cost.defaultedAttributes += n - written;
     if (cost.defaultedAttributes > MaxDefaultedAttributes)
        return Stop(bDefaultedAttributes);
     }
  return true;
}

bool parsebound::CountOpen(void)
{
  mostOpen = openElements;
  if (openElements > MaxOpenElements)
     return Stop(bOpenElements);
  return hit == bNone;
}

bool ParseBoundField(size_t Length, size_t Stored)
{
  if (!parsebound::Work(1 + unsigned(Length / FieldBytesPerUnit)))
     return false;
  cost.storedBytes += unsigned(Stored);
  if (cost.storedBytes > MaxStoredBytes)
     return Stop(bStoredBytes);
  return true;
}

bool ParseBoundItem(void)
{
  if (hit != bNone)
     return false;
  if (cost.items >= MaxItems)
     return Stop(bItems);
  cost.items++;
  return true;
}

void LogParseBound(void)
{
  switch (hit) {
    case bAttributeDeclarations:
         LogError("cParser::DownloadAndParse(): the DTD declares more than %u attributes", MaxAttributeDeclarations);
         break;
    case bDefaultedAttributes:
         LogError("cParser::DownloadAndParse(): the DTD's defaults add more than %u attributes", MaxDefaultedAttributes);
         break;
    case bItems:
         LogError("cParser::DownloadAndParse(): the document has more than %u items", MaxItems);
         break;
    case bStoredBytes:
         LogError("cParser::DownloadAndParse(): the items' texts take more than %u bytes", MaxStoredBytes);
         break;
    case bOpenElements:
         LogError("cParser::DownloadAndParse(): more than %u elements are open", MaxOpenElements);
         break;
    case bTime:
         LogError("cParser::DownloadAndParse(): parsing took more than %d ms", TimeBound());
         break;
    case bEntities:
         LogError("cParser::DownloadAndParse(): entities make the document more than %llu bytes and %g times its size",
                 EntityThreshold, (double)EntityAmplification);
         break;
    case bNone:
         break;
    }
}

void EndParseBound(XML_Parser Xml)
{
  if (hit != bTime)
     cost.milliseconds = ElapsedMilliseconds();
  if (hit == bNone && XML_GetErrorCode(Xml) == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
     hit = bEntities;
  bounded = NULL;
}

bool ParseStoppedByBound(void)
{
  return hit != bNone;
}

tParseCost LastParseCost(void)
{
  tParseCost c = cost;
  c.openElements = parsebound::mostOpen;
  return c;
}

void SetParseTimeBound(int Milliseconds)
{
  timeBound = Milliseconds;
}
