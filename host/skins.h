// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Host services: resolved to the real VDR headers or to our own layer by the
// include path the build sets (see CMakeLists.txt and Makefile).
#pragma once
#include <vdr/skins.h>
