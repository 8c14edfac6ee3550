// Our own host layer: the OSD font kinds.
#pragma once

enum eDvbFont {
  fontOsd,
  fontFix,
  fontSml,
  };
