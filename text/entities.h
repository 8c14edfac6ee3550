// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The fast path's replacement: a table whose rows can't form or break each
// other's keys is applied in one pass over the text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "text/tools.h"

namespace fast {

/// A table made ready for the one pass: its usable rows (non-empty key, a
/// value) with their lengths, picked by the bytes after the first.
struct tPreparedTable {
  struct tRow {
    const char *key;
    const char *value;
    size_t k;
    size_t v;
    uint64_t word;  ///< the first min(k, 8) bytes of the key as loaded from memory
    uint64_t mask;  ///< the bytes of word that belong to the key
  };
  std::vector<tRow> rows;
  char first;       ///< the one first byte of all keys, or 0
  /// Whether the one pass gives what htmlcharconv gives (see Separable in
  /// entities.cpp); only then may ApplyTable be used.
  bool separable;
  /// Rows by the bytes after the first: by the second and third byte when
  /// every key has them (hashed, so a bucket may also hold rows of other
  /// pairs), else by the second; each bucket in table order, all of them in
  /// one array: bucket b is index[start[b], start[b + 1]).
  enum { PairBuckets = 1024 };
  bool pairs;
  std::vector<uint32_t> start;
  std::vector<uint16_t> index;
};

/// Makes the first Count rows of Table ready.
void Prepare(tPreparedTable &P, const tHtmlReplace *Table, unsigned int Count);

/// Applies the separable table P to T (length Len, terminated) in place;
/// returns the new length.
size_t ApplyTable(char *T, size_t Len, const tPreparedTable &P);

/// htmlcharconv for a separable table: false, with Text untouched, for any
/// other.
bool htmlcharconv(char *Text, const tHtmlReplace *Table, unsigned int Count);

/// The paragraph table, and the entity table in the character set Set (null
/// for UTF-8), prepared once (again when Set changes).
const tPreparedTable &PreparedParagraphTable(void);
const tPreparedTable &PreparedEntityTable(const char *Set);

}  // namespace fast
