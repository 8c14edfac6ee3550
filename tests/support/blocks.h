// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's script-mode output, read back: one block per "== KEY"
// line (docs/termhost.md, "Script mode").
#pragma once

#include <string>
#include <vector>

namespace testutil {

struct Block {
  std::string head;                 ///< what follows "== ": "start" or the key
  std::vector<std::string> lines;   ///< the block's lines but its P: lines, as printed
  std::vector<std::string> screen;  ///< the P: lines, without "P:" and unescaped
  };

std::string Unescape(const std::string &Line);
    ///< Line with the host's escapes undone: "\\" a backslash, "\n" a line
    ///< feed, "\t" a tab.
std::vector<Block> Blocks(const std::string &Out);
    ///< Out cut into its blocks. A line before the first block is a test
    ///< failure (and is dropped).

} // namespace testutil
