// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: translation lookup. Message catalogues are not part of
// the plugin, so every text is its own translation.
#pragma once

#include <stddef.h>

const char *I18nTranslate(const char *s, const char *Plugin = NULL) __attribute__((format_arg(1)));
