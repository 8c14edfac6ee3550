// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The element-stack machine: Expat's handlers recognise items and their
// fields and build Parser.items.

#include "feed/xmlmachine.h"

#include <expat.h>
#include <string.h>
#include <string>
#include <vector>
#include <vdr/tools.h>
#include "feed/bodyencoding.h"
#include "feed/debugbudget.h"
#include "feed/encodings.h"
#include "feed/expatline.h"
#include "feed/parsebound.h"
#include "feed/parser.h"
#include "host/log.h"
#include "text/namedreferences.h"
#include "text/utf8.h"

namespace {

const unsigned int MaxDataLength = cItem::DescriptionRoom - 1;  // bytes of text collected per field

// One open element, as the handlers need it: whether its name begins with
// "item" or "channel" (the end of a child files its text by that). The
// ending element's own name comes with Expat's end call, so one byte per
// level is all deep documents cost here.
enum eNodeKind : unsigned char { nkOther, nkItem, nkChannel };

// Kept between calls up to this many levels, so ordinary feeds don't grow
// the stack again on every parse; a deep one gives its memory back.
const size_t KeptNodeCapacity = 4096;

// The parse's state, module-level, one parse at a time: nodestack,
// data_string, item, depth (and Parser). Expat could hand it to the
// handlers as user data; it stays here, where the plugin has always kept
// it, since VDR's main thread runs one parse at a time anyway.
std::vector<eNodeKind> nodestack;
char data_string[MaxDataLength + 1];
unsigned int data_length = 0;  // kept so appending a piece needs no strlen
// A piece didn't fit: data_string ends where it was cut and takes nothing
// more until the next element end, so a field never has holes.
bool data_cut = false;
cItem *item = NULL;            // the item being built, or the last one that ended
bool item_listed = false;      // item is owned by Parser.items
bool item_open = false;        // item has started and not yet ended
// The open items an item start inside them has set aside, innermost last.
// They are current again one by one as the inner items end; being open,
// none of them is listed yet.
std::vector<cItem *> setAside;
// Counted at each element start and end and reset with the rest; nothing
// reads it (the parent's kind on nodestack decides everything), it is kept
// as part of the state the parser has always had.
int depth = 0;

void ClearData(void)
{
  data_string[0] = 0;
  data_length = 0;
  data_cut = false;
}

// An item that never made it into the list belongs to us until it is replaced
// or the parse ends; a listed one belongs to the list.
void DropItem(void)
{
  if (item && !item_listed)
     delete item;
  item = NULL;
  item_listed = false;
  item_open = false;
}

// The length of Text (Length bytes of UTF-8, cut short at its end) less a
// trailing incomplete character and, before it, a trailing "<" or "</"
// whose tag the cut took, or a trailing incomplete character reference:
// an "&" followed only by what a reference's name or number is made of,
// with no ";" yet.
unsigned int WithoutIncompleteEnd(const char *Text, unsigned int Length)
{
  const unsigned char *t = (const unsigned char *)Text;
  unsigned int lead = Length;
  while (lead > 0 && Length - lead < 4 && (t[lead - 1] & 0xC0) == 0x80)
        lead--;
  if (lead > 0 && t[lead - 1] >= 0x80 && !Utf8StrictLength(t + lead - 1, Length - lead + 1))
     Length = lead - 1;
  if (Length >= 1 && t[Length - 1] == '<')
     return Length - 1;
  if (Length >= 2 && t[Length - 2] == '<' && t[Length - 1] == '/')
     return Length - 2;
  for (unsigned int i = Length; i > 0 && Length - i <= LongestReferenceName; i--) {
      unsigned char c = t[i - 1];
      if (c == '&')
         return i - 1;
      if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && c != '#')
         break;
      }
  return Length;
}

// strncmp for the first n bytes, inline: called for every element end, with
// short keywords, where the library call costs more than the compare. The
// name's terminator never equals a keyword byte, so reading stops there.
inline bool BeginsWith(const char *Name, const char *Keyword, size_t n)
{
  for (size_t i = 0; i < n; i++) {
      if (Name[i] != Keyword[i])
         return false;
      }
  return true;
}

// The field elements, matched by prefix in this order: inside an item the
// collected text goes to its setter, directly inside the channel it is only
// logged.
struct tField {
  const char *keyword;
  size_t n;             // the keyword's length
  cItem::eField field;
  const char *channelLog;
  constexpr tField(const char *Keyword, cItem::eField Field, const char *ChannelLog)
  : keyword(Keyword), n(std::char_traits<char>::length(Keyword)), field(Field), channelLog(ChannelLog)
  {
  }
  };
constexpr tField Fields[] = {
  { "title",           cItem::fTitle,        DEVEREZU_LOG_PREFIX "cParser::EndHandler(): Deverezu title '%s'" },
  { "link",            cItem::fLink,         DEVEREZU_LOG_PREFIX "cParser::EndHandler(): Deverezu link '%s'" },
  { "pubDate",         cItem::fDate,         DEVEREZU_LOG_PREFIX "cParser::EndHandler(): Deverezu date '%s'" },
  { "description",     cItem::fDescription,  DEVEREZU_LOG_PREFIX "cParser::EndHandler(): Deverezu description '%s'" },
  { "content:encoded", cItem::fDescription,  DEVEREZU_LOG_PREFIX "cParser::EndHandler(): Deverezu content '%s'" },
  };

// Whether no two keywords begin with the same letter.
constexpr bool FirstLettersDiffer(void)
{
  for (const tField &a : Fields) {
      for (const tField &b : Fields) {
          if (&a != &b && a.keyword[0] == b.keyword[0])
             return false;
          }
      }
  return true;
}
static_assert(FirstLettersDiffer(), "FieldOf looks at one keyword per first letter");

// The field whose keyword Name begins with, or null. Name's first byte
// leaves one candidate, so the end of an element that is no field (most of
// them, in a deep document all but a few) costs a look per keyword.
const tField *FieldOf(const char *Name)
{
  for (const tField &f : Fields) {
      if (f.keyword[0] == Name[0])
         return BeginsWith(Name, f.keyword, f.n) ? &f : NULL;
      }
  return NULL;
}

void XMLCALL StartHandler(void *UserData, const XML_Char *Name, const XML_Char **Attributes)
{
  (void)UserData;
  if (!ParseBoundElement(Attributes))
     return;
  bool isItem = BeginsWith(Name, "item", 4);
  nodestack.push_back(isItem ? nkItem : BeginsWith(Name, "channel", 7) ? nkChannel : nkOther);
  if (isItem) {
     if (item && item_open)
        setAside.push_back(item);
     else
        DropItem();
     item = new cItem;
     item_listed = false;
     item_open = true;
     }
  depth++;
}

void XMLCALL EndHandler(void *UserData, const XML_Char *Name)
{
  (void)UserData;
  if (!ParseBoundElementEnd())
     return;
  if (nodestack.size() <= 1) {
     // the outermost element ends: nothing to file it under
     if (!nodestack.empty())
        nodestack.pop_back();
     return;
     }
  nodestack.pop_back();
  eNodeKind parent = nodestack.back();
  depth--;
  bool inItem = parent == nkItem;
  bool inChannel = parent == nkChannel;
  if (BeginsWith(Name, "item", 4)) {
     if (item && item_open) {
        item_open = false;
        if (item->TitleFromDescription() && ParseBoundItem()) {
           Parser.items.Add(item);
           item_listed = true;
           }
        if (!setAside.empty()) {
           DropItem();
           item = setAside.back();
           setAside.pop_back();
           item_open = true;
           }
        }
     }
  else if (const tField *f = FieldOf(Name)) {
     if (inItem && item)
        ParseBoundField(data_length, item->SetField(f->field, data_string, data_cut));
     else if (inChannel && DebugLineDue(data_length))
        dsyslog(f->channelLog, data_string);
     }
  ClearData();
}

// Copies the N bytes at From to To. Expat hands escaped HTML over in
// pieces of a few bytes, each reference it resolved as one of its own; for
// those a call to memcpy costs more than the copy.
inline void CopyPiece(char *To, const char *From, unsigned int N)
{
  if (N >= 8)
     memcpy(To, From, N);
  else if (N >= 4) {  // two copies of four that overlap
     memcpy(To, From, 4);
     memcpy(To + N - 4, From + N - 4, 4);
     }
  else if (N) {  // the first, the middle and the last byte, some of them twice
     To[0] = From[0];
     To[N / 2] = From[N / 2];
     To[N - 1] = From[N - 1];
     }
}

void XMLCALL DataHandler(void *UserData, const XML_Char *Data, int Length)
{
  (void)UserData;
  if (Length <= 0 || !ParseBoundPiece((unsigned int)Length) || data_cut)
     return;
  unsigned int n = (unsigned int)Length;
  if (n > MaxDataLength - data_length) {
     // what fits of the piece, and nothing after it
     memcpy(data_string + data_length, Data, MaxDataLength - data_length);
     data_length = WithoutIncompleteEnd(data_string, MaxDataLength);
     data_cut = true;
     }
  else {
     CopyPiece(data_string + data_length, Data, n);
     data_length += n;
     }
  data_string[data_length] = 0;
}

// Empties Stack; one that grew past KeptNodeCapacity gives the rest back.
template <typename T>
void EmptyStack(std::vector<T> &Stack)
{
  Stack.clear();
  if (Stack.capacity() > KeptNodeCapacity) {
     Stack.shrink_to_fit();
     Stack.reserve(KeptNodeCapacity);
     }
}

} // namespace

void ResetXmlMachine(void)
{
  DropItem();
  for (cItem *i : setAside)
      delete i;
  EmptyStack(setAside);
  depth = 0;
  EmptyStack(nodestack);
  ClearData();
}

// Where the XML declaration starts when only white space and byte order
// marks stand ahead of it, else Body itself. *Lines counts the line feeds
// skipped.
static const char *DeclarationStart(const char *Body, unsigned int Length, long *Lines)
{
  long lines;
  bool bom;
  const char *p = PastLeadingSpace(Body, Length, lines, bom);
  if (p == Body || !StartsDeclaration(p, Body + Length))
     return Body;
  *Lines = lines;
  return p;
}

bool cParser::Parse(XML_Parser Xml)
{
  XML_SetElementHandler(Xml, StartHandler, EndHandler);
  XML_SetCharacterDataHandler(Xml, DataHandler);
  XML_SetUnknownEncodingHandler(Xml, UnknownEncodingHandler, NULL);
  ArmParseBound(Xml);
  long skippedLines = 0;
  const char *start = DeclarationStart(buffer, length, &skippedLines);
  bool parsed = XML_Parse(Xml, start, (int)(length - (start - buffer)), 1) != XML_STATUS_ERROR;
  EndParseBound(Xml);
  if (parsed)
     return true;
  // the line as counted in the body received (and its copy)
  LogError("cParser::DownloadAndParse(): Parse error at line %ld:\n%s\n",
          (long)expatline(Xml) + skippedLines, XML_ErrorString(XML_GetErrorCode(Xml)));
  LogParseBound();
  return false;
}
