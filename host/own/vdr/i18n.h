// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: translation lookup in compiled message catalogues, as
// the host does it. A domain "vdr-NAME" is looked up once I18nRegister(NAME)
// has bound it to the locale directory, in
// LOCALEDIR/LOCALE/LC_MESSAGES/vdr-NAME.mo (or LOCALEDIR/LL/... for the
// language part LL of LOCALE).
#pragma once

#include <stddef.h>

#define I18N_DEFAULT_LOCALE "en_US"

// Sets the locale directory (null: the build's own catalogues) and goes back
// to the default locale. LocaleDir must live as long as the program.
void I18nInitialize(const char *LocaleDir = NULL);
// Binds the domain "vdr-" + Plugin to the locale directory.
void I18nRegister(const char *Plugin);
// Makes Locale (such as "de_DE") the current one when the locale directory
// has it (a directory LOCALEDIR/Locale/LC_MESSAGES), or when it is the
// default; otherwise nothing changes.
void I18nSetLocale(const char *Locale);
// The current locale, I18N_DEFAULT_LOCALE unless set.
const char *I18nCurrentLocale(void);
// The translation of s in the domain Plugin for the current locale, in the
// system character set (a character it lacks becomes '?'); s itself when
// there is none, in the default locale, or without a domain (the host's own
// texts have no catalogue here). The result stays valid.
const char *I18nTranslate(const char *s, const char *Plugin = NULL) __attribute__((format_arg(1)));

#define trNOOP(s) (s)
