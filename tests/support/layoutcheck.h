// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The layout every cleaned title and description keeps, checked on the text
// alone: the corpus test and the text fuzz target hold the plugin to it.
#pragma once

#include <string.h>
#include <strings.h>

#include <string>

namespace layoutcheck {

/// Whether lines of the text cleaned from Raw may start with spaces and
/// hold runs of them: where Raw has a pre element.
inline bool MayIndent(const std::string &Raw)
{
  for (size_t i = Raw.find('<'); i != std::string::npos; i = Raw.find('<', i + 1)) {
      if (strncasecmp(Raw.c_str() + i + 1, "pre", 3) == 0)
         return true;
      }
  return false;
}

/// What breaks the layout in Shown, "" for nothing: no white space at
/// either end (but the spaces of a first line that MayIndent), no control
/// character but the line feed, no space at a line's end, at most one
/// blank line in a row, and only where MayIndent a line starting with a
/// space or two spaces in a row.
inline std::string LayoutFault(const std::string &Shown, bool MayIndent)
{
  if (Shown.empty())
     return "";
  if (Shown[0] == '\n' || Shown.back() == '\n' || Shown.back() == ' ' || (Shown[0] == ' ' && !MayIndent))
     return "white space at an end";
  for (unsigned char c : Shown) {
      if (c < 0x20 && c != '\n')
         return "a control character";
      }
  if (Shown.find(" \n") != std::string::npos)
     return "a line ending with a space";
  if (Shown.find("\n\n\n") != std::string::npos)
     return "more than one blank line";
  if (!MayIndent && Shown.find("\n ") != std::string::npos)
     return "a line starting with a space";
  if (!MayIndent && Shown.find("  ") != std::string::npos)
     return "two spaces in a row";
  return "";
}

} // namespace layoutcheck
