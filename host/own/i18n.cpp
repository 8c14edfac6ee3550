// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer has no message catalogues: every text is its own
// translation, and it stays valid as long as the caller's text does.
#include "vdr/i18n.h"

const char *I18nTranslate(const char *s, const char *Plugin)
{
  (void)Plugin;
  return s;
}
