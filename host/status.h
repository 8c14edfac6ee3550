// Host services: resolved to the real VDR headers or to our own layer by the
// include path the build sets (see CMakeLists.txt and Makefile).
#pragma once
#include <vdr/status.h>
