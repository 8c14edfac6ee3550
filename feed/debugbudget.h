// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The debug lines of one parse. At VDR's default log level every field a
// parse sets logs its text, so that a feed of many or long texts would
// write megabytes to the log at every opening. A parse may write at most
// MaxDebugLines of them and MaxDebugBytes of their texts, far more than a
// typical feed's (some 250 lines, 75 KB); the rest are left out, and one
// line at the parse's end says how many. Errors and information are never
// left out.
#pragma once

#include <stddef.h>

#include <vdr/tools.h>

const unsigned int MaxDebugLines = 1000;
const size_t MaxDebugBytes = 262144;

namespace debugbudget {
extern bool counting;
bool Spend(size_t Bytes);
}

/// From here on the debug lines are counted, for one parse.
void StartDebugBudget(void);

/// Whether a debug line of a text of Bytes bytes is to be written: at
/// VDR's debug level, outside a parse always, within one while its budget
/// lasts.
inline bool DebugLineDue(size_t Bytes)
{
  return SysLogLevel > 2 && (!debugbudget::counting || debugbudget::Spend(Bytes));
}

/// The parse has ended: logs how many of its debug lines were left out,
/// if any, and stops counting.
void EndDebugBudget(void);
