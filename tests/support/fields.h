// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The item's four fields as the equivalence test and its fuzz target walk
// them, and the plugin's side of each comparison with the oracle
// (support/textoracle.h).
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "feed/item.h"
#include "text/tools.h"

namespace fields {

struct tField {
  const char *name;
  cItem::eField field;
  const char *(cItem::*get)(void) const;
  size_t room;
  bool markup;   ///< cleaned of markup, as oracle::Field's Markup
  bool oneLine;  ///< a title, as oracle::Field's OneLine
  };

inline const tField All[] = {
  { "date", cItem::fDate, &cItem::GetDate, cItem::DateRoom, false, false },
  { "title", cItem::fTitle, &cItem::GetTitle, cItem::TitleRoom, true, true },
  { "link", cItem::fLink, &cItem::GetLink, cItem::LinkRoom, false, false },
  { "description", cItem::fDescription, &cItem::GetDescription, cItem::DescriptionRoom, true, false },
  };

/// What a new item stores in F of Raw, Cut as the parser says.
inline std::string Stored(const tField &F, const std::string &Raw, bool Cut)
{
  cItem item;
  item.SetField(F.field, Raw.c_str(), Cut);
  return (item.*F.get)();
}

/// striphtml (OneLine false) or striphtmlline (true) on a copy of In.
inline std::string StripInPlace(const std::string &In, bool OneLine)
{
  std::vector<char> buffer(In.begin(), In.end());
  buffer.push_back(0);
  return OneLine ? striphtmlline(buffer.data()) : striphtml(buffer.data());
}

} // namespace fields
