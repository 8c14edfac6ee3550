// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The replacement tables of striphtml. Values are UTF-8 byte sequences and
// never longer than their keys, so every replacement works in place.
#include "text/tools.h"

#include <map>
#include <string>
#include <tuple>

const tHtmlReplace ParagraphTable[] = {
  { "<p>", "\n" },
  };

const unsigned int ParagraphTableRows = sizeof(ParagraphTable) / sizeof(ParagraphTable[0]);

// The order matters: rows apply one after the other to the output of the
// rows before them, so "&amp;lt;" ends as "<" but "&amp;auml;" as "&auml;".
const tHtmlReplace EntityTable[] = {
  { "&#228;",   "\xC3\xA4" },      // a umlaut
  { "&auml;",   "\xC3\xA4" },
  { "&#196;",   "\xC3\x84" },      // A umlaut
  { "&Auml;",   "\xC3\x84" },
  { "&#246;",   "\xC3\xB6" },      // o umlaut
  { "&ouml;",   "\xC3\xB6" },
  { "&#214;",   "\xC3\x96" },      // O umlaut
  { "&Ouml;",   "\xC3\x96" },
  { "&#229;",   "\xC3\xA5" },      // a ring
  { "&#197;",   "\xC3\x85" },      // A ring
  { "&#220;",   "\xC3\x9C" },      // U umlaut
  { "&Uuml;",   "\xC3\x9C" },
  { "&#252;",   "\xC3\xBC" },      // u umlaut
  { "&uuml;",   "\xC3\xBC" },
  { "&#223;",   "\xC3\x9F" },      // sharp s
  { "&szlig;",  "\xC3\x9F" },
  { "&#234;",   "\xC3\xAA" },      // e circumflex
  { "&#8211;",  "-" },
  { "&ndash;",  "-" },
  { "&#38;",    "&" },
  { "&amp;",    "&" },
  { "&#58;",    ":" },
  { "&#91;",    "[" },
  { "&#93;",    "]" },
  { "&#40;",    "(" },
  { "&#41;",    ")" },
  { "&#039;",   "'" },
  { "&#180;",   "'" },
  { "&acute;",  "'" },
  { "&#8216;",  "'" },
  { "&#8217;",  "'" },
  { "&#231;",   "\xC3\xA7" },      // c cedilla
  { "&ccedil;", "\xC3\xA7" },
  { "&#233;",   "\xC3\xA9" },      // e acute
  { "&eacute;", "\xC3\xA9" },
  { "&#226;",   "\xC3\xA2" },      // a circumflex
  { "&acirc;",  "\xC3\xA2" },
  { "&#8364;",  "\xE2\x82\xAC" },  // euro sign
  { "&euro;",   "\xE2\x82\xAC" },
  { "&quot;",   "\"" },
  { "&#8220;",  "\"" },
  { "&#8221;",  "\"" },
  { "&#8222;",  "\"" },
  { "&#160;",   " " },
  { "&nbsp;",   " " },
  { "&lt;",     "<" },
  { "&gt;",     ">" },
  };

const unsigned int EntityTableRows = sizeof(EntityTable) / sizeof(EntityTable[0]);

static_assert(sizeof(EntityTable) / sizeof(EntityTable[0]) == 47, "the entity table has 47 rows");

// --- The entity table in the system character set ------------------------------

namespace {

// One set's rows; the values are the rows' own.
struct tEntityTable {
  std::string values[EntityTableRows];
  tHtmlReplace rows[EntityTableRows];
};

void Build(tEntityTable &T, const char *Set)
{
  for (unsigned int i = 0; i < EntityTableRows; i++) {
      const char *value = EntityTable[i].value;
      int n = int(strlen(value));
      bool ascii = true;
      for (int j = 0; j < n; j++) {
          if ((unsigned char)value[j] >= 0x80)
             ascii = false;
          }
      if (ascii)
         T.values[i] = value;
      else {
         // No room beyond the UTF-8 length: the value must stay no longer than its key.
         char out[8];
         int done = charsetconv(out, n, value, n, "UTF-8", Set);
         T.values[i] = done > 0 ? std::string(out, size_t(done)) : std::string("?");
         }
      T.rows[i] = tHtmlReplace{ EntityTable[i].key, T.values[i].c_str() };
      }
}

}  // namespace

const tHtmlReplace *EntityTableFor(const char *Set)
{
  if (!Set)
     return EntityTable;
  // Map nodes never move, so a table handed out stays valid.
  static std::map<std::string, tEntityTable> tables;
  auto it = tables.find(Set);
  if (it == tables.end()) {
     it = tables.emplace(std::piecewise_construct, std::forward_as_tuple(Set), std::forward_as_tuple()).first;
     Build(it->second, Set);
     }
  return it->second.rows;
}
