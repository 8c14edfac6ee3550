// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Interactive mode: frames painted with ncurses, keys read from the terminal.
#pragma once

#include <string>
#include "host.h"

namespace termhost {

// OpenScreen takes the terminal and then sends standard output and standard
// error to LogFd, so nothing a plugin writes garbles the screen; RunScreen
// first picks plugin Open's main-menu entry (unless empty; false when it
// cannot) and then routes keys until q; CloseScreen gives the terminal back.
bool OpenScreen(int LogFd);
bool RunScreen(Host &H, const std::string &Open);
void CloseScreen();

} // namespace termhost
