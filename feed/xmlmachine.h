// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The element-stack machine behind cParser::Parse: Expat's handlers and the
// state they share while one document is parsed.
#pragma once

/// Empties the element stack and the collected text and disposes of the item
/// being built (a listed one stays with Parser.items). Run before and after
/// every parse, so no call sees what an earlier one left behind.
void ResetXmlMachine(void);
