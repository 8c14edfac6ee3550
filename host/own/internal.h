// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the functions its files share among themselves. Not
// for the plugin, the terminal host or the tests (they use hoststate.h).
#pragma once

#include <stddef.h>
#include "hoststate.h"

namespace hoststate {

// --- textarea.cpp ---
// Wraps the screen model's text anew at ScreenColumns() and shows the row
// that holds byte Keep first, as far as the text allows (SetScreenSize).
void WrapScreenText(size_t Keep);

// --- hoststate.cpp ---
// Called by Skins.Message with each message it has just recorded: keeps the
// status line and hands the message to the hook (SetMessageHook).
void NotifyMessage(const Message &M);

} // namespace hoststate
