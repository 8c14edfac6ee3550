// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Deterministic benchmark feeds: the same bytes on every run, machine and
// compiler.
#pragma once

#include <string>
#include <vector>

#include "feed/transfer.h"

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
constexpr size_t BodyLimit = MaxBodyLength;
// The size limit of the small variants (--small), for emulated runs.
constexpr size_t SmallLimit = BodyLimit / 32;

// Each input built for the body limit Limit: the documents that fill the
// limit fill this one, the others keep their share of items (at least two).
Input MakeTypical(size_t Limit = BodyLimit);     ///< ~100 KB, 60 items with escaped HTML descriptions
Input MakeMax(size_t Limit = BodyLimit);         ///< just under Limit, ~400 items, 2 KB HTML, CDATA, content:encoded
Input MakeTinyItems(size_t Limit = BodyLimit);   ///< just under Limit of <item><title>x</title></item>
Input MakeDeep(size_t Limit = BodyLimit);        ///< just under Limit, nested elements inside a few items
Input MakeEntities(size_t Limit = BodyLimit);    ///< just under Limit, descriptions dense with references
Input MakeReal(size_t Limit = BodyLimit);        ///< ~90 KB, 40 items as real feeds write them
Input MakeGbk(size_t Limit = BodyLimit);         ///< MakeReal's kind of document in Chinese, encoded as GBK
Input MakeLatin1(size_t Limit = BodyLimit);      ///< MakeReal's kind of document, declared and encoded as ISO-8859-1
std::vector<Input> MakeAll(size_t Limit = BodyLimit);  ///< all of the above, with their reference counts

/// The input named Name in All, or nullptr.
const Input *Find(const std::vector<Input> &All, const std::string &Name);

// Raw texts for the setter timings, as the XML parser would deliver them.
std::string TypicalTitle(void);
std::string EntityDenseDescription(size_t Bytes);  ///< Bytes long, dense with table references

} // namespace bench
