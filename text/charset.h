// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The system character set as the cleaning writes it: UTF-8 text converted
// in one pass, a character the set lacks replaced by its stand-in
// (text/transliterations.h) before "?" is used. No step depends on the
// process locale.
#pragma once

#include <iconv.h>
#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

class cTargetSet {
private:
  std::string name;
  iconv_t to;            // UTF-8 to the set, or (iconv_t)-1
  iconv_t from;          // the set to UTF-8, or (iconv_t)-1
  bool keepsAscii;
  std::string mark;
  // A set of one byte a character, as VDR boxes run (ISO-8859-15, -1, -2,
  // ASCII, ...), is converted by table: its bytes for the code points
  // below U+0100 (-1: none), the others sorted by code point. A character
  // it lacks then costs a look-up, not a call of iconv.
  bool byTable;
  short low[0x100];
  std::vector<std::pair<unsigned, unsigned char>> high;
  void BuildTable(void);
  /// C's byte in a set converted by table, or -1.
  int Byte(unsigned C) const;
  bool StandIn(unsigned C, char *Out, size_t Room, int Depth, size_t &Written);
  // One alternative of a stand-in (N bytes at A) converted, as StandIn does.
  bool Alternative(const char *A, size_t N, char *Out, size_t Room, int Depth, size_t &Written);
  cTargetSet(const char *Name);
public:
  ~cTargetSet();
  /// The set named Name, null for UTF-8; opened once and kept.
  static cTargetSet &Get(const char *Name);
  bool Utf8(void) const { return name.empty(); }
  /// Whether texts can be converted to it at all.
  bool Usable(void) const { return Utf8() || to != (iconv_t)-1; }
  /// Whether printable ASCII and the line feed are themselves in it.
  bool KeepsAscii(void) const { return keepsAscii; }
  /// The mark of a cut text: "…" in the set, or "..." where it lacks it.
  const std::string &Mark(void) const { return mark; }
  /// Converts the N bytes of valid UTF-8 at In into Out, at most Limit
  /// bytes, not terminated; returns the bytes written. A character the set
  /// lacks becomes its stand-in, if that fits the set, else "?"; a
  /// stand-in is never cut. Full tells that the text didn't fit; Safe is
  /// where the output can be cut leaving Reserve bytes of the room free.
  /// Not for a UTF-8 set.
  size_t Convert(const char *In, size_t N, char *Out, size_t Limit, size_t Reserve, size_t &Safe, bool &Full);
  /// Converts the N bytes at In (in the set) back to UTF-8 into Out (room
  /// Room, not terminated); returns the bytes written, up to the first
  /// that can't be converted. Not for a UTF-8 set.
  size_t ToUtf8(const char *In, size_t N, char *Out, size_t Room);
  };
