// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer: one value of the host's setup file.
#include "setupconf.h"

#include <fstream>

namespace {

std::string Trim(const std::string &s)
{
  const char *space = " \t\r";
  size_t from = s.find_first_not_of(space);
  if (from == std::string::npos)
     return "";
  return s.substr(from, s.find_last_not_of(space) - from + 1);
}

} // namespace

namespace hoststate {

std::string SetupValue(const std::string &ConfigDir, const std::string &Name)
{
  std::ifstream f(ConfigDir + "/setup.conf");
  std::string line, value;
  while (std::getline(f, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos && Trim(line.substr(0, eq)) == Name)
           value = Trim(line.substr(eq + 1));
        }
  return value;
}

} // namespace hoststate
