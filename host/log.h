// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The plugin's log lines. Each starts with DEVEREZU_LOG_PREFIX, then the
// class and function, as in "Deverezu: cParser::DownloadAndParse(): ...".
// VDR's esyslog, isyslog and dsyslog guard them by its log level: errors
// above 0, information above 1, debug above 2. The prefix is a literal so
// that a format kept in a table can start with it too.
#pragma once

#include <vdr/tools.h>

#define DEVEREZU_LOG_PREFIX "Deverezu: "

#define LogError(Format...) esyslog(DEVEREZU_LOG_PREFIX Format)
#define LogInfo(Format...)  isyslog(DEVEREZU_LOG_PREFIX Format)
#define LogDebug(Format...) dsyslog(DEVEREZU_LOG_PREFIX Format)
