// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Times the test plugins report, written the same under every locale.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

/// Seconds (not negative) with six decimals after a point: VDR sets its
/// locale from the environment, and printf's %f writes a decimal comma
/// under a German one, which is no JSON number.
inline std::string Seconds(double S)
{
  long long us = std::llround(S * 1e6);
  char buf[32];
  snprintf(buf, sizeof(buf), "%lld.%06lld", us / 1000000, us % 1000000);
  return buf;
}
