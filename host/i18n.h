// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Translation of the plugin's fixed texts. VDR's own tr() would look them up
// in a domain derived from the plugin's name; ours is "vdr-" followed by
// DEVEREZU_I18N_NAME, which the build defines (the Makefile's I18NNAME,
// CMake's I18N_NAME). VDR finds the domain in its locale directory once
// I18nRegister(DEVEREZU_I18N_NAME) has bound it there. The texts are
// extracted for po/ with the keywords trDeverezu and trNOOP.
#pragma once

#include <vdr/i18n.h>

#ifndef DEVEREZU_I18N_NAME
#error "DEVEREZU_I18N_NAME, the translation domain's name without vdr-, comes from the build"
#endif
#define DEVEREZU_I18N_DOMAIN "vdr-" DEVEREZU_I18N_NAME

inline const char *trDeverezu(const char *s)
{
  return I18nTranslate(s, DEVEREZU_I18N_DOMAIN);
}
