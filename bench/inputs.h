// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Deterministic benchmark feeds: the same bytes on every run, machine and
// compiler.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Input {
  std::string name;
  std::string body;
  int items = 0;          // items the document holds, all with a non-empty title
  int references = 0;     // references in the document, XML-level or for the cleaner
  int maxDepth = 0;       // deepest element nesting, counting <rss> as 1
  double target = 0;      // the time ratio ours / baseline this input should stay within
};

// Every document stays at or below this: the parser's transfer limit.
constexpr size_t kBodyLimit = 1048576;

Input MakeTypical();     // ~100 KB, 60 items with HTML descriptions
Input MakeMax();         // just under 1 MiB, ~400 items, 2 KB HTML, CDATA, content:encoded
Input MakeTinyItems();   // just under 1 MiB of <item><title>x</title></item>
Input MakeDeep();        // just under 1 MiB, ~95,000 nested elements inside a few items
Input MakeEntities();    // just under 1 MiB, descriptions dense with character references
Input MakeReal();        // ~90 KB, 40 items as real feeds write them: block tags, references, scripts
std::vector<Input> MakeAll();

/// The input named Name in All, or nullptr.
const Input *Find(const std::vector<Input> &All, const std::string &Name);

// Raw texts for the setter timings, as the XML parser would deliver them.
std::string TypicalTitle();
std::string EntityDenseDescription(size_t Bytes);  // Bytes long, dense with table references

}  // namespace bench
