// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: translation lookup in compiled message catalogues, as
// the host does it. A domain "vdr-NAME" is looked up once I18nRegister(NAME)
// has bound it to the locale directory, in
// LOCALEDIR/LOCALE/LC_MESSAGES/vdr-NAME.mo (or LOCALEDIR/LL/... for the
// language part LL of LOCALE).
#pragma once

#include <stddef.h>

#define I18N_DEFAULT_LOCALE "en_US"

// Sets the locale directory (null: the build's own catalogues), finds the
// locales it has (a directory LOCALEDIR/LOCALE/LC_MESSAGES) and goes back to
// the default locale. LocaleDir must live as long as the program.
void I18nInitialize(const char *LocaleDir = NULL);
// Binds the domain "vdr-" + Plugin to the locale directory.
void I18nRegister(const char *Plugin);
// Makes Locale (such as "de_DE") the current one when I18nInitialize found
// it; otherwise nothing changes.
void I18nSetLocale(const char *Locale);
// The index of the current locale; the default one, I18N_DEFAULT_LOCALE, is 0.
int I18nCurrentLanguage(void);
// The locale with that index, or null outside the range.
const char *I18nLocale(int Language);
// The translation of s in the domain Plugin for the current locale, in the
// system character set (a character it lacks becomes '?'); s itself when
// there is none, in the default locale, or without a domain (the host's own
// texts have no catalogue here). The result stays valid.
const char *I18nTranslate(const char *s, const char *Plugin = NULL) __attribute__((format_arg(1)));

#define trNOOP(s) (s)
