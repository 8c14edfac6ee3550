// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Generated feeds for the tests that repeat or load a parse: built here,
// deterministic, never stored.
#pragma once

#include <stddef.h>

#include <string>

#include "feed/transfer.h"

namespace testutil {

// The "max"-sized feed: just under 1 MiB, ~400 items with HTML-rich 2 KB
// descriptions, CDATA, content:encoded, entities and umlauts.
std::string MaxFeed(size_t Limit = MaxBodyLength - 4096);

// Count minimal items: the smallest item that is still listed.
std::string TinyItems(int Count);

} // namespace testutil
