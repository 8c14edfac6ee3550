// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What a test may ask of the memory: whether anything leaked, and how much
// heap the program holds.
#pragma once

#include <malloc.h>
#include <stddef.h>

// TESTUTIL_LSAN: built with AddressSanitizer, and so its leak checker.
#if defined(__SANITIZE_ADDRESS__)
#define TESTUTIL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTUTIL_LSAN 1
#endif
#endif
#ifdef TESTUTIL_LSAN
#include <sanitizer/lsan_interface.h>
// From the sanitizer runtime; its header is not always installed.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace testutil {

#ifdef TESTUTIL_LSAN
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// In the sanitizer build: LeakSanitizer finds nothing unreachable now (it
// prints what it finds). In the normal build: true.
inline bool NoLeaksNow(void)
{
#ifdef TESTUTIL_LSAN
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

// The heap this program holds: the bytes of the C allocator's chunks in
// use and of its mapped blocks (glibc's per-thread cache counts as in
// use), or AddressSanitizer's count of them, whose allocator keeps no
// mallinfo2 figures. What the process allocated, not what a page count
// says: the same on every platform and under an emulator, whose own
// resident size is not the program's.
inline size_t HeapBytes(void)
{
#ifdef TESTUTIL_LSAN
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

} // namespace testutil
