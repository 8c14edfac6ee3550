// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the host's setup file, DIR/setup.conf, read as the host
// reads it for its own values. Not part of the plugin API.
#pragma once

#include <string>

namespace hoststate {

// The value of the line "Name = Value" in ConfigDir/setup.conf (white space
// around both trimmed; the last such line counts); "" when the file or the
// line is missing.
std::string SetupValue(const std::string &ConfigDir, const std::string &Name);

} // namespace hoststate
