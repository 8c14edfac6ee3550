// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "support/blocks.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testutil {

// Cuts the terminal host's script output into blocks. Blocks reads it line by line, opens a block
// at each "== " line and files later lines under the newest one, passing only the P: text through
// Unescape.
std::string Unescape(const std::string &Line)
{
  std::string r;
  for (size_t i = 0; i < Line.size(); i++) {
      // A backslash that ends the line has nothing to escape and is kept; an unknown escape yields
      // just its second character.
      if (Line[i] == '\\' && i + 1 < Line.size()) {
         char c = Line[++i];
         r += c == 'n' ? '\n' : c == 't' ? '\t' : c;
         }
      else
         r += Line[i];
      }
  return r;
}

std::vector<Block> Blocks(const std::string &Out)
{
  std::vector<Block> blocks;
  std::istringstream in(Out);
  std::string line;
  while (std::getline(in, line)) {
        if (line.compare(0, 3, "== ") == 0)
           blocks.push_back(Block{ line.substr(3), {}, {} });
        else if (blocks.empty())
           ADD_FAILURE() << "a line before the first block: " << line;
        else if (line.compare(0, 2, "P:") == 0)
           blocks.back().screen.push_back(Unescape(line.substr(2)));
        else
           blocks.back().lines.push_back(line);
        }
  return blocks;
}

} // namespace testutil
