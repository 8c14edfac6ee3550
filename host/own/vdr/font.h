// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: the OSD font kinds.
#pragma once

enum eDvbFont {
  fontOsd,
  fontFix,
  fontSml,
  };
