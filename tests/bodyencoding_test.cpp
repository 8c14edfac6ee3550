// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The reading of a body's bytes and declaration that decides its encoding
// where the declaration misleads (the parser's cases are in parser_test).
#include <string>

#include <gtest/gtest.h>

#include "feed/bodyencoding.h"
#include "text/utf8.h"

namespace {

// An invalid or cut-off sequence is found at every place in the text, past
// the runs of ASCII read eight bytes at a time.
TEST(BodyEncoding, IsUtf8FindsABadSequenceAnywhere)
{
  const struct { const char *what; std::string bytes; } bad[] = {
    { "a Latin-1 letter", "\xFC" }, { "a lone continuation", "\x80" }, { "an overlong form", "\xC0\xAF" },
    { "a surrogate", "\xED\xA0\x80" }, { "past U+10FFFF", "\xF4\x90\x80\x80" }, { "cut off", "\xE2\x82" },
    };
  for (const auto &b : bad) {
      for (size_t at = 0; at <= 24; at++) {
          std::string text = std::string(at, 'a') + b.bytes + (b.what == std::string("cut off") ? "" : std::string(24 - at, 'z'));
          bool nonAscii = false;
          EXPECT_FALSE(IsUtf8(text.data(), text.size(), nonAscii)) << b.what << " at " << at;
          }
      }
  for (size_t at = 0; at <= 24; at++) {
      std::string text = std::string(at, 'a') + "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(24 - at, 'z');
      bool nonAscii = false;
      EXPECT_TRUE(IsUtf8(text.data(), text.size(), nonAscii)) << at;
      EXPECT_TRUE(nonAscii) << at;
      }
  bool nonAscii = true;
  std::string ascii(40, 'a');
  EXPECT_TRUE(IsUtf8(ascii.data(), ascii.size(), nonAscii));
  EXPECT_FALSE(nonAscii);
}

TEST(BodyEncoding, DeclaredEncodingAsTheDeclarationWritesIt)
{
  const struct { const char *what; std::string body; std::string declared; bool bom; } cases[] = {
    { "double quotes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss/>", "ISO-8859-1", false },
    { "single quotes, white space around '='", "<?xml version='1.0' encoding = 'latin1' ?><rss/>", "latin1", false },
    { "after white space and a BOM", "\n \xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss/>", "UTF-8", true },
    { "no encoding", "<?xml version=\"1.0\"?><rss encoding=\"x\"/>", "", false },
    { "no declaration", "<rss><channel encoding=\"x\"/></rss>", "", false },
    { "a name ending in encoding", "<?xml version=\"1.0\" xencoding=\"x\"?><rss/>", "", false },
    { "a UTF-16 BOM", std::string("\xFF\xFE<\0?\0", 6), "", true },
    };
  for (const auto &c : cases) {
      bool bom = !c.bom;
      EXPECT_EQ(DeclaredEncoding(c.body.data(), c.body.size(), bom), c.declared) << c.what;
      EXPECT_EQ(bom, c.bom) << c.what;
      }
}

TEST(BodyEncoding, FallbackByLanguageAndCountry)
{
  const struct { const char *locale; const char *encoding; } cases[] = {
    { "ru_RU", "windows-1251" }, { "uk_UA.UTF-8", "windows-1251" }, { "sr_RS@latin", "windows-1251" },
    { "zh_CN", "GBK" }, { "zh_TW", "Big5" }, { "zh_HK", "windows-1252" }, { "ja_JP", "Shift_JIS" },
    { "ar", "windows-1256" }, { "arn_CL", "windows-1252" }, { "de_DE", "windows-1252" }, { "en_US", "windows-1252" },
    { NULL, "windows-1252" },
    };
  for (const auto &c : cases)
      EXPECT_STREQ(FallbackEncoding(c.locale), c.encoding) << (c.locale ? c.locale : "null");
}

} // namespace
