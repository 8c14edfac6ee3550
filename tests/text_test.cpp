// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Text cleaning: the rules a title and a description are shown by, each
// table run through the setters in a UTF-8 and an ISO-8859-15 system, and
// charsetconv, htmlcharconv and the generated tables.
#include <iconv.h>
#include <locale.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "feed/item.h"
#include "host/own/hoststate.h"
#include "support/tablecheck.h"
#include "support/testutil.h"
#include "support/textoracle.h"
#include <vdr/tools.h>
#include "text/tools.h"

namespace {

// The same name goes to iconv_open() here and to SetSystemCharacterTable(), so the expected bytes
// and the stored ones are in the same character set.
const char *const Latin9 = "ISO-8859-15";

// UTF-8 text in ISO-8859-15; every character must be in it.
std::string ToLatin9(const std::string &Utf8)
{
  // iconv_open() takes the target set first and the source set second.
  iconv_t cd = iconv_open(Latin9, "UTF-8");
  // The input's size is always enough: a character takes one byte in ISO-8859-15 and at least one
  // in UTF-8. "\xC3\xA4" gives a buffer of two bytes, of which iconv fills one.
  std::string out(Utf8.size(), 0);
  char *in = const_cast<char *>(Utf8.data()), *o = &out[0];
  size_t inLeft = Utf8.size(), outLeft = out.size();
  // A character missing from the set makes iconv return (size_t)-1. EXPECT records that and goes
  // on, so the descriptor is still closed and the part converted so far is returned.
  EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), (size_t)-1) << "not all in ISO-8859-15: " << Utf8;
  iconv_close(cd);
  // iconv counts outLeft down as it writes, so what is left is the unused tail; without the cut
  // the text would end in null bytes.
  out.resize(out.size() - outLeft);
  return out;
}

// Chooses both the setter and the in-place function for a case: Title goes with striphtmlline and
// gives one line, Description goes with striphtml and keeps line breaks.
enum eShownAs { Description, Title };

// A raw text and what it shows: in a UTF-8 system, and in ISO-8859-15
// (empty: the same characters).
struct tShown {
  const char *what;
  std::string raw;
  std::string utf8;
  std::string latin9 = "";
  eShownAs as = Description;
  };

class TextRules : public ::testing::Test {
protected:
  void SetUp() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  void TearDown() override { cCharSetConv::SetSystemCharacterTable(NULL); }
  testutil::LogCapture capture{0};
  };

// Returns a copy, since the item the getter reads from is gone when this function returns. The raw
// text is passed with c_str(), so a case can't carry a null byte inside its text.
std::string Stored(const tShown &C)
{
  cItem item;
  if (C.as == Title) {
     item.SetTitle(C.raw.c_str());
     return item.GetTitle();
     }
  item.SetDescription(C.raw.c_str());
  return item.GetDescription();
}

// Each case through its setter in both systems, and through striphtml or
// striphtmlline in place.
template <size_t N>
void ExpectShown(const tShown (&Cases)[N])
{
  for (const tShown &c : Cases) {
      cCharSetConv::SetSystemCharacterTable(NULL);
      EXPECT_EQ(Stored(c), c.utf8) << c.what << " (UTF-8)";
      std::vector<char> buffer(c.raw.begin(), c.raw.end());
      buffer.push_back(0);
      char *result = c.as == Title ? striphtmlline(buffer.data()) : striphtml(buffer.data());
      EXPECT_EQ(result, buffer.data());
      EXPECT_EQ(std::string(result), oracle::WithinBytes(c.utf8, c.raw.size())) << c.what << " (in place)";
      cCharSetConv::SetSystemCharacterTable(Latin9);
      EXPECT_EQ(Stored(c), c.latin9.empty() ? ToLatin9(c.utf8) : c.latin9) << c.what << " (ISO-8859-15)";
      }
}

TEST_F(TextRules, MarkupIsNeverShown)
{
  const tShown cases[] = {
    { "a tag pair around a word", "<b>word</b>", "word" },
    { "attributes, quoted or not", "<a href=\"x\" title='y' data-z=1>link</a>", "link" },
    { "a '>' inside a quoted value", "<a title=\"a>b\">x</a>", "x" },
    { "a quote opens a value only after '='", "<img alt=it's>x", "x" },
    { "a '<' that opens no tag", "a < b <3 </ c", "a < b <3 </ c" },
    { "lone '>' stay text", "a >>> b", "a >>> b" },
    { "after '>>>' the next tag still goes",
      ">>> <a href=\"http://x.invalid/\">\xD0\xA1\xD0\xBA\xD0\xB0\xD1\x87\xD0\xB0\xD1\x82\xD1\x8C</a>.",
      ">>> \xD0\xA1\xD0\xBA\xD0\xB0\xD1\x87\xD0\xB0\xD1\x82\xD1\x8C.", ">>> ???????." },
    { "a comment", "a<!-- <p>b</p> -->c", "ac" },
    { "the shortest comments", "a<!-->b<!--->c", "abc" },
    { "declarations and processing instructions", "<!DOCTYPE html><?xml version=\"1.0\"?>x", "x" },
    { "script and style contents", "a<script>if (a < b) x = '</p>';</script>b<STYLE>p { }</style >c", "abc" },
    { "<script/> does not close it", "a<script/>x</script>b", "ab" },
    { "an unclosed script drops the rest", "a<script>x<p>b", "a" },
    { "a script end tag needs its name to end", "a<script>x</scripts>y</script>b", "ab" },
    { "a tag open at the end drops the rest", "a <b c", "a" },
    { "an unterminated value drops the rest", "a<b title=\"x>y", "a" },
    { "an unclosed comment drops the rest", "a<!-- b", "a" },
    { "escaped markup shows as text", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>" },
    { "tag names in any case", "<P>a</P><BR>b", "a\n\nb" },
    { "only tags", "<img src=\"x\">", "" },
    };
  ExpectShown(cases);
}

TEST_F(TextRules, WordsStayApart)
{
  const tShown cases[] = {
    { "list items", "was killed</li><li>Two crew", "was killed\n\xE2\x80\xA2 Two crew", "was killed\n* Two crew" },
    { "two br make a blank line", "white<br><br>More:", "white\n\nMore:" },
    { "br forms", "a<br>b<br/>c<br />d<BR>e</br>f", "a\nb\nc\nd\ne\nf" },
    { "at most one blank line", "a<br><br><br><br>b", "a\n\nb" },
    { "cells are spaces", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>", "a b\nc" },
    { "white space and comments between don't count", "a</p> <!-- x -->\n <p>b", "a\n\nb" },
    { "vanishing tags leave no trace", "a<b>b</b>c<span>d</span><img src=x>e", "abcde" },
    { "nothing before the first text", "<p><br><br>a", "a" },
    { "nothing after the last", "a<br><br></p>", "a" },
    { "in a title breaks are spaces", "a<br><br>b</p><p>c", "a b c", "", Title },
    { "sample: Mio. and Neue", "11,8 Mio. &euro;</p><p>Neue Schulden", "11,8 Mio. \xE2\x82\xAC\n\nNeue Schulden" },
    };
  ExpectShown(cases);
}

TEST_F(TextRules, WhiteSpaceAsHtmlTreatsIt)
{
  const tShown cases[] = {
    { "runs are one space", "a  \t\r\n\f b", "a b" },
    { "source line breaks are spaces", "one\ntwo\r\nthree\rfour", "one two three four" },
    { "no space at either end", " \n a b \n ", "a b" },
    { "no line starts or ends with a space", "a <br> b", "a\nb" },
    { "no-break spaces are white space", "a&nbsp; &#160;\xC2\xA0" "b", "a b" },
    { "pre, at most one blank line", "<pre>a\n\n\n\nb</pre>", "a\n\nb" },
    { "pre in capitals with attributes", "<PRE class=\"c\">a\nb</PRE> c\nd", "a\nb\n\nc d" },
    { "a pre end without a start", "a</pre>b\nc", "a\n\nb c" },
    { "white space from references", "a&#9;&#10;&#12;&#13;&#32;b", "a b" },
    { "a decoded line feed in pre", "<pre>a&#10;b</pre>", "a\nb" },
    { "zero-width characters go", "a\xE2\x80\x8B" "b\xE2\x80\x8C" "c\xE2\x80\x8D" "d\xE2\x81\xA0" "e\xEF\xBB\xBF" "f&#8203;g&zwj;h", "abcdefgh" },
    { "zero-width don't split a run", "a \xE2\x80\x8B b", "a b" },
    { "variation selectors go", "\xE2\x9D\xA4\xEF\xB8\x8F x\xEF\xB8\x80y", "\xE2\x9D\xA4 xy", "? xy" },
    { "control characters go", "a\x01" "b\x7F" "c\x1F" "d", "abcd" },
    { "title on one line", " Hello\n  <b>big</b>\n world ", "Hello big world", "", Title },
    };
  ExpectShown(cases);
}

// U+0080..U+009F written as they stand are what a windows-1252 document
// labelled ISO-8859-1 gives: read as windows-1252, like &#128;..&#159;.
// Most become three bytes of UTF-8 from two; a comment gives striphtml the
// room in place.
TEST_F(TextRules, C1CharactersAsWindows1252)
{
  const std::string room = "<!-- room to grow -->";
  const tShown cases[] = {
    { "quotes, dashes, euro and ellipsis", room + "don\xC2\x92t \xC2\x80" "5 \xC2\x93q\xC2\x94 \xC2\x96 \xC2\x97 \xC2\x85",
      "don\xE2\x80\x99t \xE2\x82\xAC" "5 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6", "don't \xA4" "5 \"q\" - - ..." },
    { "letters ISO-8859-15 has", "\xC2\x8A\xC2\x9A\xC2\x8C\xC2\x9C\xC2\x9F\xC2\x8E\xC2\x9E",
      "\xC5\xA0\xC5\xA1\xC5\x92\xC5\x93\xC5\xB8\xC5\xBD\xC5\xBE" },
    { "the five windows-1252 leaves undefined give nothing", "a\xC2\x81" "b\xC2\x8D" "c\xC2\x8F" "d\xC2\x90" "e\xC2\x9D" "f", "abcdef" },
    { "in a title", room + "\xC2\x84Gr\xC3\xBC\xC3\x9F" "e\xC2\x93 \xC2\x95 x", "\xE2\x80\x9EGr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9C \xE2\x80\xA2 x",
      "\"Gr\xFC\xDF" "e\" * x", Title },
    };
  ExpectShown(cases);
  // In place a text that grows keeps to the bytes it had, cut at a
  // character and trimmed.
  const struct { const char *raw, *stripped; } grown[] = {
    { "\xC2\x80\xC2\x80", "\xE2\x82\xAC" },
    { "a\xC2\x80" "b", "a\xE2\x82\xAC" },
    { "\xC2\x80 \xC2\x80", "\xE2\x82\xAC" },
    };
  for (const auto &g : grown) {
      std::vector<char> buffer(g.raw, g.raw + strlen(g.raw) + 1);
      EXPECT_STREQ(striphtml(buffer.data()), g.stripped) << g.raw;
      }
}

TEST_F(TextRules, EveryReferenceIsDecodedOnce)
{
  const tShown cases[] = {
    { "numeric, decimal and hex", "&#8230; &#39; &#124; &#038; &#x41;&#X42;&#x000043;", "\xE2\x80\xA6 ' | & ABC", "... ' | & ABC" },
    { "named, as the sample writes them", "3&deg;C &bdquo;x&ldquo; &mdash; &#8212;", "3\xC2\xB0" "C \xE2\x80\x9Ex\xE2\x80\x9C \xE2\x80\x94 \xE2\x80\x94",
      "3\xB0" "C \"x\" - -" },
    { "every HTML5 name, case-sensitive", "&Auml;&auml;&AMP;&amp;&aring;&CounterClockwiseContourIntegral;", "\xC3\x84\xC3\xA4&&\xC3\xA5\xE2\x88\xB3",
      "\xC4\xE4&&\xE5?" },
    { "128..159 as windows-1252", "&#146;&#128;&#150;", "\xE2\x80\x99\xE2\x82\xAC\xE2\x80\x93", "'\xA4-" },
    { "0, surrogates and past Unicode give U+FFFD", "&#0;&#xD800;&#x110000;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "????" },
    { "the largest code point", "&#x10FFFF;", "\xF4\x8F\xBF\xBF", "?" },
    { "other control characters give nothing", "a&#1;&#127;&#129;&#x9D;b", "ab" },
    { "values longer than the reference: their first code point", "&nGt;&nLt;", "\xE2\x89\xAB\xE2\x89\xAA", ">><<" },
    { "two code points", "&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8", "?" },
    { "not references stay", "&foo; & a &amp &#; &#x; &#12a; &Amp; &;", "&foo; & a &amp &#; &#x; &#12a; &Amp; &;" },
    { "one pass", "&amp;lt; &amp;auml; &amp;amp; &#38;amp;", "&lt; &auml; &amp; &amp;" },
    { "references inside tags are markup", "<a title=\"&lt;p&gt;\">x</a>", "x" },
    { "a reference to a character decoded as text", "&lt;b&gt;", "<b>" },
    };
  ExpectShown(cases);
}

// What ISO-8859-15 lacks gets its stand-in: a base letter or our own.
TEST_F(TextRules, CharactersTheSetLacks)
{
  const tShown cases[] = {
    { "quotes", "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\xB2\xE2\x80\xB9\xE2\x80\xBA\xC2\xB4 "
                "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x9E\xE2\x80\x9F\xE2\x80\xB3", "", "'''''''' \"\"\"\"\"" },
    { "dashes", "\xE2\x80\x90\xE2\x80\x92\xE2\x80\x93\xE2\x80\x94\xE2\x80\x95\xE2\x88\x92", "", "------" },
    { "ellipsis, bullet, trade mark, half", "\xE2\x80\xA6 \xE2\x80\xA2 \xE2\x84\xA2 \xC2\xBD", "", "... * (TM) 1/2" },
    { "base letters", "\xC5\x99\xC5\x91\xC4\x8D\xC4\x9B\xC5\xAF\xC3\xA6", "", "roceu\xE6" },
    { "our own letters", "\xC5\x82\xC5\x81\xC4\x91\xC4\x90", "", "lLdD" },
    { "Unicode spaces", "a\xE2\x80\x83" "b\xE3\x80\x80" "c", "", "a b c" },
    { "ligatures and wide letters", "\xEF\xAC\x81 \xEF\xBC\xA1", "", "fi A" },
    { "a letter through two stand-ins", "\xC7\x96", "", "\xFC" },
    { "? where nothing fits", "\xE6\x97\xA5 \xF0\x9F\x98\x80", "", "? ?" },
    { "letters in the set stay", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xC5\x93", "", "Gr\xFC\xDF" "e \xA4 \xBD" },
    };
  // Taken by value, because the loop completes the row before it is checked.
  for (tShown c : cases) {
      c.utf8 = c.raw;
      // ExpectShown deduces its size from an array, so a single case is wrapped in an array of
      // one.
      const tShown one[] = { c };
      ExpectShown(one);
      }
}

// Paragraph boundaries set paragraphs apart with a blank line; line
// boundaries, br and pre line breaks count as before, the greatest wins.
TEST_F(TextRules, ParagraphsAreSetApart)
{
  const tShown cases[] = {
    { "paragraphs", "<p>a</p><p>b</p>", "a\n\nb" },
    { "divs stay lines", "<div>a</div><div>b</div>", "a\nb" },
    { "a list between texts", "Intro:<ul><li>a</li><li>b</li></ul>Next", "Intro:\n\n\xE2\x80\xA2 a\n\xE2\x80\xA2 b\n\nNext",
      "Intro:\n\n* a\n* b\n\nNext" },
    { "every paragraph element", "a<h1>b</h1><h6>c</h6><blockquote>d</blockquote><dl><dt>e</dt></dl><table><tr><td>f</td></tr></table>"
      "<figure>g</figure><hr>h<pre>i</pre>j", "a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng\n\nh\n\ni\n\nj" },
    { "line elements", "a<div>b<section>c<article>d<dt>e<dd>f<tr>g<figcaption>h<center>i", "a\nb\nc\nd\ne\nf\ng\nh\ni" },
    { "a paragraph beats one br", "a<br><p>b", "a\n\nb" },
    { "a line boundary and two br", "a<br><br><div>b", "a\n\nb" },
    { "never more than one blank line", "a</p><br><br><br><p>b", "a\n\nb" },
    { "none at the start or the end", "<p><p>a</p><ul></ul></p>", "a" },
    { "end tags count as start tags do", "a</h2>b</table>c", "a\n\nb\n\nc" },
    { "a title stays one line", "<h1>a</h1><p>b</p><ul><li>c</li></ul>", "a b c", "", Title },
    };
  ExpectShown(cases);
}

// The first text of an li gets "• " (ul or no list) or "N. " (ol) before it.
TEST_F(TextRules, ListItemsCarryTheirMarker)
{
  const tShown cases[] = {
    { "bullets", "<ul><li>a</li><li>b</li></ul>", "\xE2\x80\xA2 a\n\xE2\x80\xA2 b", "* a\n* b" },
    { "numbers", "<ol><li>a</li><li>b</li><li>c</li></ol>", "1. a\n2. b\n3. c" },
    { "start", "<ol start=\"9\"><li>a</li><li>b</li></ol>", "9. a\n10. b" },
    { "the largest start", "<ol start=\"999999999\"><li>a</li><li>b</li></ol>", "999999999. a\n1000000000. b" },
    { "start with spaces, zero", "<ol START=' 0 '><li>a<li>b</ol>", "0. a\n1. b" },
    { "a start that isn't a whole number", "<ol start=\"-2\"><li>a</li></ol><ol start=x2><li>b</li></ol>"
      "<ol start=1234567890><li>c</li></ol>", "1. a\n\n1. b\n\n1. c" },
    { "an item outside any list", "a<li>b", "a\n\xE2\x80\xA2 b", "a\n* b" },
    { "nested lists count on their own, not indented", "<ol><li>a<ul><li>b</li></ul></li><li>c<ol><li>d</li></ol></li></ol>",
      "1. a\n\n\xE2\x80\xA2 b\n\n2. c\n\n1. d", "1. a\n\n* b\n\n2. c\n\n1. d" },
    { "an item without text gets no marker but counts", "<ol><li></li><li> </li><li>c</li></ol>", "3. c" },
    { "the marker goes with the first text, markup between", "<ul><li> <b><a href=x>a</a></b> b</li></ul>",
      "\xE2\x80\xA2 a b", "* a b" },
    { "items of paragraphs", "<ul><li><p>a</p></li><li><p>b</p></li></ul>", "\xE2\x80\xA2 a\n\n\xE2\x80\xA2 b", "* a\n\n* b" },
    { "an item's later lines have no marker", "<ul><li>a<br>b</li></ul>", "\xE2\x80\xA2 a\nb", "* a\nb" },
    { "no marker in a title", "<ul><li>a</li><li>b</li></ul>", "a b", "", Title },
    };
  ExpectShown(cases);
}

// Inside pre the spaces stay, tabs up to the next multiple of eight
// columns; spaces at a line's end go.
TEST_F(TextRules, PreKeepsItsSpaces)
{
  const tShown cases[] = {
    { "indentation and inner spaces", "x<pre>\n  int a;\n\n    b;\n</pre>y", "x\n\n  int a;\n\n    b;\n\ny" },
    { "code from a feed", "<pre>SELECT a,\n       b\nFROM   tbl</pre>", "SELECT a,\n       b\nFROM   tbl" },
    { "tabs to eight columns", "<pre>\ta\n12\tb\n1234567\tc\n12345678\td\n\t\te</pre>",
      "        a\n12      b\n1234567 c\n12345678        d\n                e" },
    { "a tab counts characters, not bytes", "<pre>\xC3\xA4\xC3\xB6\tx</pre>", "\xC3\xA4\xC3\xB6      x" },
    { "a tab counts the pieces before it on its line", "<pre>a<b>bc</b>\td\n\tx&amp;\ty<br>z\tw</pre>",
      "abc     d\n        x&      y\nz       w" },
    { "spaces at a line's end go", "<pre>a   \n  b  \t\n</pre>", "a\n  b" },
    { "spaces across markup and from references", "<pre>a <b> </b>&#32;&nbsp;b</pre>", "a    b" },
    { "outside pre a line doesn't start with a space", "<pre>a</pre>  b", "a\n\nb" },
    { "a title collapses them", "<pre>a   b\n\tc</pre>", "a b c", "", Title },
    };
  ExpectShown(cases);
}

// An element with the attribute hidden or a style with display:none goes
// with its contents; same-named elements inside nest.
TEST_F(TextRules, WhatThePublisherHidStaysHidden)
{
  const tShown cases[] = {
    { "hidden", "a<span hidden>b</span>c", "ac" },
    { "display:none", "a<div style=\"display:none;\"><a href=x>Flattr</a></div>b", "ab" },
    { "white space and letter case", "a<p STYLE='color: red; Display : NONE !important'>b</p>c", "ac" },
    { "among other attributes, a value without quotes", "a<div class=x hidden=hidden id=y>b</div>c", "ac" },
    { "same-named elements nest", "a<div hidden>b<div>c</div>d</div>e", "ae" },
    { "a self-closed one inside doesn't nest", "a<div hidden>b<div/>c</div>e", "ae" },
    { "other names inside don't nest", "a<div hidden><span>b</div>c", "ac" },
    { "no matching end: only the start tag goes", "a<span hidden>b", "ab" },
    { "none of many has its end", "a<i hidden>b<i hidden>c<I hidden>d</b>", "abcd" },
    { "inside one without its end, one with it", "a<x hidden>b<x>c<x hidden>d</x>e", "abce" },
    { "another name between", "<x hidden>a<y hidden>b</y>c<x hidden>d</x>e", "ace" },
    { "one a look would see inside a comment's tag", "a<x hidden>b<!--<x c=\"-->c<x hidden>d</x>e\"-->f",
      "abce\"-->f" },
    { "an end tag inside a value ends nothing", "<x hidden>a<x hidden>b<x t=\"</x></x>\">c", "abc" },
    { "many names, each without its end but one", "<a hidden>1<b hidden>2<c hidden>3<b hidden>4</b>5<c hidden>6", "12356" },
    { "a void element drops only itself", "a<img hidden>b<br hidden>c<hr style=display:none>d", "abcd" },
    { "written <x/> drops only itself", "a<span hidden/>b</span>c", "abc" },
    { "hidden in a value isn't the attribute", "<a title=\"hidden\" class='hidden'>a</a><p style=\"x-display:none\">b</p>", "a\n\nb" },
    { "display other than none", "<span style=\"display:nonesuch\">a</span><span style=\"display:inline\">b</span>", "ab" },
    { "an end tag's attributes hide nothing", "a</span hidden>b", "ab" },
    { "a hidden item isn't counted", "<ol><li hidden>a</li><li>b</li></ol>", "1. b" },
    };
  ExpectShown(cases);
}

// A description without a tag keeps its paragraphs: white space with two
// or more line breaks.
TEST_F(TextRules, PlainTextKeepsItsParagraphs)
{
  const tShown cases[] = {
    { "blank lines", "first para\nstill first\n\nsecond\r\n\r\nthird", "first para still first\n\nsecond\n\nthird" },
    { "white space around the line breaks", "a \n \t \n  b", "a\n\nb" },
    { "many line breaks are one blank line", "a\n\n\n\n\nb", "a\n\nb" },
    { "a single line break is a space", "a\nb", "a b" },
    { "references are decoded, but not taken as tags", "&lt;b&gt; a\n\nb", "<b> a\n\nb" },
    { "decoded line breaks count too", "a&#10;&#10;b", "a\n\nb" },
    { "a '<' that starts no tag", "a < b\n\nc", "a < b\n\nc" },
    { "with a tag the line breaks are spaces", "<b>a</b>\n\nb", "a b" },
    { "a comment is a tag too", "a<!-- -->\n\nb", "a b" },
    { "a title stays one line", "a\n\nb", "a b", "", Title },
    };
  ExpectShown(cases);
}

// The process locale changes no byte of what is stored.
TEST_F(TextRules, TheSameBytesUnderAnyLocale)
{
  const std::string raw = " \xE2\x80\x9EGr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9C \xE2\x80\x93 &hellip;\xC2\xA0<p>\xC5\x99\xEF\xAC\x81\xC7\x85\xC2\xBD \x01 ";
  std::string before[2];
  const char *sets[] = { NULL, Latin9 };
  std::string saved = setlocale(LC_ALL, NULL);
  for (int s = 0; s < 2; s++) {
      cCharSetConv::SetSystemCharacterTable(sets[s]);
      for (const char *locale : { "C", "C.UTF-8", "POSIX", "en_US.UTF-8" }) {
          if (!setlocale(LC_ALL, locale))
             continue;
          cItem item;
          item.SetDescription(raw.c_str());
          item.SetLink(raw.c_str());
          std::string got = std::string(item.GetDescription()) + "|" + item.GetLink();
          if (before[s].empty())
             before[s] = got;
          EXPECT_EQ(got, before[s]) << locale << (sets[s] ? " ISO-8859-15" : " UTF-8");
          }
      }
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(before[1], "\"Gr\xFC\xDF" "e\" - ...\n\nrfiD\xB8" "1/2|\"Gr\xFC\xDF" "e\" - &hellip;\xA0<p>rfiD\xB8" "1/2");
}

TEST_F(TextRules, NullAndEmpty)
{
  EXPECT_EQ(striphtml(NULL), nullptr);
  EXPECT_EQ(striphtmlline(NULL), nullptr);
  // An array and not a pointer to a literal, because the functions take text they may write to.
  char empty[] = "";
  EXPECT_EQ(striphtml(empty), empty);
  EXPECT_STREQ(empty, "");
}

// Invalid UTF-8 ends the text where it stands outside markup.
TEST_F(TextRules, InvalidInputEndsTheText)
{
  // The text in front of the bad bytes is kept and all after it is lost, even valid characters:
  // "ab\xFF" "cd" gives "ab". ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would
  // be U+110000, one past the last code point.
  const tShown cases[] = {
    { "a stray byte", "ab\xFF" "cd", "ab" },
    { "a cut-off sequence", "ab\xC3", "ab" },
    { "an overlong form", "ab\xC0\x80" "c", "ab" },
    { "a surrogate", "ab\xED\xA0\x80" "c", "ab" },
    { "past U+10FFFF", "ab\xF4\x90\x80\x80" "c", "ab" },
    { "inside a tag it goes with the tag", "a<b \xFF>b", "ab" },
    };
  ExpectShown(cases);
}

// --- htmlcharconv, for the callers that pass a table ---------------------------------

typedef std::vector<std::pair<std::string, std::string>> tRows;

// Runs htmlcharconv on a buffer that holds just the text and its terminator, so there is no spare
// room for a result that grows. The result is copied into the returned string before the buffer
// goes.
std::string Convert(const std::string &In, const tRows &Rows)
{
  // The entries point into the strings of Rows, which must stay alive and unchanged until the
  // conversion is done.
  std::vector<tHtmlReplace> table;
  for (const auto &row : Rows)
      table.push_back(tHtmlReplace{ row.first.c_str(), row.second.c_str() });
  std::vector<char> buf(In.begin(), In.end());
  buf.push_back(0);
  char *result = htmlcharconv(buf.data(), table.data(), (unsigned int)table.size());
  EXPECT_EQ(result, buf.data());
  return result;
}

class TextTools : public ::testing::Test {
protected:
  std::vector<std::string> Errors(void) const { return capture.Texts(LOG_ERR); }
  testutil::LogCapture capture{3};
  std::vector<hoststate::LogLine> &log = capture.Lines;
  };

// Replacement searches from the start again after each replacement, so a
// key re-formed by a replacement is replaced too, wherever it forms; rows
// apply in table order.
TEST_F(TextTools, HtmlcharconvSearchesFromTheStartAgain)
{
  // Each replacement forms the next key: "aaab", "aab", "ab", "b". A single pass that went on
  // behind the replaced text would stop at "aab".
  EXPECT_EQ(Convert("aaab", { { "ab", "b" } }), "b");
  EXPECT_EQ(Convert("aaabb", { { "aab", "a" } }), "a");
  EXPECT_EQ(Convert("xababab", { { "abab", "ab" } }), "xab");
  // The new key begins in front of the replaced place: "xyxybz" becomes "xybaz", whose start is
  // "xyb" again, and that gives "baaz".
  EXPECT_EQ(Convert("xyxybz", { { "xyb", "ba" } }), "baaz");
  // The first row runs until no "&amp;" is left, which yields "&lt;"; only then does the second
  // row turn it into "<".
  EXPECT_EQ(Convert("&amp;amp;amp;lt;", { { "&amp;", "&" }, { "&lt;", "<" } }), "<");
  // When the row for "&auml;" runs, the text has no such key yet. The later row creates it, but
  // earlier rows are not tried again, so it stays.
  EXPECT_EQ(Convert("&amp;auml;", { { "&auml;", "\xC3\xA4" }, { "&amp;", "&" } }), "&auml;");
  EXPECT_EQ(Convert("x&auml;y", { { "&auml;", "\xC3\xA4" } }), "x\xC3\xA4y");
  EXPECT_EQ(Convert("<p>a", { { "<p>", "\n" } }), "\na");
  // A key equal to its value would be found again at the same place forever, and an empty key
  // matches everywhere, so both have to be passed over.
  EXPECT_EQ(Convert("abc", { { "", "x" }, { "b", "b" }, { "c", "" } }), "ab") << "empty keys and keys kept as they are are skipped";
}

TEST_F(TextTools, HtmlcharconvNullTextOrTable)
{
  const tHtmlReplace rows[] = { { "&amp;", "&" } };
  char text[] = "&amp;";
  EXPECT_EQ(htmlcharconv(NULL, rows, 1), nullptr);
  // Without a table the result is null too, not the text, although the text itself is left as it
  // was.
  EXPECT_EQ(htmlcharconv(text, NULL, 1), nullptr);
  EXPECT_STREQ(text, "&amp;");
  char empty[] = "";
  EXPECT_EQ(htmlcharconv(empty, rows, 1), empty);
  EXPECT_STREQ(empty, "");
}

TEST_F(TextTools, LongerValueStopsWithTheLog)
{
  // Rows before the long one apply; it and the rows after it don't.
  const tRows rows = { { "x", "y" }, { "ab", "abc" }, { "c", "d" } };
  EXPECT_EQ(Convert("x ab c x", rows), "y ab c y");
  EXPECT_EQ(Errors(), (std::vector<std::string>{ "Deverezu: htmlcharconv(): cannot reallocate string" }));

  // Without an occurrence the long row is harmless.
  log.clear();
  EXPECT_EQ(Convert("x c", rows), "y d");
  EXPECT_TRUE(log.empty());
}

TEST_F(TextTools, Charsetconv)
{
  struct Case {
    const char *what;
    std::string in;
    int room;
    const char *from;
    const char *to;
    int result;
    std::string written;  // the bytes in front of the untouched rest
    };
  const Case cases[] = {
    { "euro to ISO-8859-15", "\xE2\x82\xAC", 8, "UTF8", "ISO-8859-15", 1, "\xA4" },
    { "umlauts to ISO-8859-15", "Gr\xC3\xBC\xC3\x9F" "e", 8, "UTF8", "ISO-8859-15", 5, "Gr\xFC\xDF" "e" },
    { "full buffer keeps whole characters", "\xC3\xA4\xC3\xB6", 3, "UTF8", "UTF-8", -1, "\xC3\xA4" },
    { "lacking character stops", "a\xE2\x82\xAC" "b", 8, "UTF8", "ISO-8859-1", -1, "a" },
    { "invalid input stops", "a\xFF" "b", 8, "UTF8", "UTF-8", -1, "a" },
    { "incomplete end stops", "ab\xC3", 8, "UTF8", "UTF-8", -1, "ab" },
    { "unknown set writes nothing", "abc", 8, "UTF8", "NO-SUCH-CHARSET", -1, "" },
    };
  for (const Case &c : cases) {
      char out[16];
      memset(out, '#', sizeof(out));
      int result = charsetconv(out, c.room, c.in.data(), int(c.in.size()), c.from, c.to);
      EXPECT_EQ(result, c.result) << c.what;
      EXPECT_EQ(std::string(out, c.written.size()), c.written) << c.what;
      EXPECT_EQ(out[c.written.size()], '#') << c.what << ": not terminated, nothing more written";
      }
  EXPECT_TRUE(log.empty());
}

TEST_F(TextTools, CharsetconvWithoutCharsetNameLogs)
{
  // Seven characters and the terminator fill the array exactly, so it can be compared as a string
  // afterwards if nothing was written.
  char out[8] = "#######";
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, NULL, "UTF-8"), -1);
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, "UTF8", NULL), -1);
  EXPECT_STREQ(out, "#######");
  const std::string line = "Deverezu: charsetconv(): charset is not valid";
  EXPECT_EQ(Errors(), (std::vector<std::string>{ line, line }));

  log.clear();
  // At level 0 the call still fails with -1, but the error line is no longer logged.
  SysLogLevel = 0;
  EXPECT_EQ(charsetconv(out, 8, "abc", 3, NULL, "UTF-8"), -1);
  EXPECT_TRUE(log.empty());
}

// The committed tables are what the generator writes from this Python's
// data; skipped where Python or its Unicode version differs.
TEST(GeneratedTables, AreWhatTheGeneratorWrites)
{
  const tablecheck::tResult &r = tablecheck::Check();
  if (!r.Told())
     GTEST_SKIP() << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
}

} // namespace
