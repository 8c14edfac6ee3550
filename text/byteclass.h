// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Classes of bytes as tables built at compile time: one look-up where a
// chain of compares would cost a branch each on the cleaner's hot paths.
#pragma once

/// Which of the 256 byte values belong to a class.
struct tByteClass {
  bool is[256];
  bool operator()(char C) const { return is[(unsigned char)C]; }
  };

/// The class of the bytes for which Test(byte value) is true.
template <typename T>
constexpr tByteClass ByteClass(T Test)
{
  tByteClass c = {};
  for (int b = 0; b < 256; b++)
      c.is[b] = Test(b);
  return c;
}

inline bool IsAsciiLetter(char C)
{
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}
