// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// A deliberately plain second reading of the text rules, for the tests to
// hold the plugin's cleaning against: code points in vectors, one rule
// after the other, no speed.
#pragma once

#include <stddef.h>

#include <string>

namespace oracle {

/// What striphtml leaves of the text Shown in N bytes: where it grew past
/// them (list markers, tabs in pre, U+0080..U+009F), cut at a character
/// and trimmed.
std::string WithinBytes(std::string Shown, size_t N);

/// striphtml (OneLine false) or striphtmlline (true) of the UTF-8 text In,
/// within the bytes In has.
std::string Strip(const std::string &In, bool OneLine);

/// What a field of Room bytes stores of Raw in the system character set Set
/// (null for UTF-8): Markup for title and description (with OneLine for
/// the title), Cut as the parser says.
std::string Field(const std::string &Raw, size_t Room, bool Markup, bool OneLine, bool Cut, const char *Set);

} // namespace oracle
