// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Translation of the plugin's fixed texts. VDR's own tr() would look them up
// in a domain derived from the plugin's name; ours is "vdr-kovablog", which
// VDR finds in its locale directory once I18nRegister(DEVEREZU_I18N_NAME)
// has bound it there. The texts are extracted for po/ with the keywords
// trDeverezu and trNOOP.
#pragma once

#include <vdr/i18n.h>

#define DEVEREZU_I18N_NAME   "kovablog"
#define DEVEREZU_I18N_DOMAIN "vdr-" DEVEREZU_I18N_NAME

inline const char *trDeverezu(const char *s)
{
  return I18nTranslate(s, DEVEREZU_I18N_DOMAIN);
}
