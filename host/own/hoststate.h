// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our own host layer: what the host shows and logs, for the terminal host to
// draw and for the tests to inspect. Not part of the plugin API.
#pragma once

#include <string>
#include <vector>
#include "vdr/keys.h"
#include "vdr/osdbase.h"
#include "vdr/skins.h"

namespace hoststate {

// --- Log ---
struct LogLine {
  int priority;      // LOG_ERR, LOG_INFO or LOG_DEBUG
  std::string text;  // formatted, without the thread-id prefix
  };
// While a sink is set, syslog_with_tid appends to it instead of writing to
// standard error; null restores standard error.
void SetLogSink(std::vector<LogLine> *Sink);

// --- Messages shown with Skins.Message ---
// A status message (mtStatus) stays in the status line until it is taken
// down with Skins.Message(mtStatus, NULL); that take-down is recorded too, as
// a message of type mtStatus with takeDown set and an empty text.
struct Message {
  eMessageType type;
  std::string text;
  int seconds;
  bool takeDown = false;
  };
std::vector<Message> &Messages();  // every message since the last clear
const std::string &StatusLine();   // the status message shown now, "" for none

// --- Status notifications (cStatus::MsgOsdTextItem) ---
struct TextItemNote {
  bool hasText;      // false for a null text
  std::string text;
  bool scroll;
  };
std::vector<TextItemNote> &TextItemNotes();

// --- The menu display: the screen model the skin's menu display keeps ---
// The menu area has ScreenLines() rows; the text area in it is
// ScreenColumns() columns wide. A text is wrapped to that width (see
// WrapText in glyphs.h) and scrolled by rows as the host's text scroller
// does: one row, or a page of the rows shown; it never scrolls past the
// page that ends with the last row at the bottom.
struct Screen {
  bool open = false;               // a menu display exists
  std::string title;
  std::vector<std::string> rows;   // row texts in order (the rows shown)
  std::vector<bool> selectable;
  int current = -1;                // index into rows, -1 for none
  int listTotal = 0;               // rows of the whole list (SetScrollbar)
  int listOffset = 0;              // the list row shown first
  bool hasText = false;            // a text area is set
  std::string text;
  bool fixedFont = false;
  std::vector<std::string> textRows;  // text wrapped, without the blanks it broke at
  std::vector<size_t> textRowFrom;    // the byte of text each of textRows begins at
  int textOffset = 0;              // first of textRows shown
  size_t textAnchor = 0;           // the byte scrolled to: kept in view at a new size
  std::string buttons[4];          // red, green, yellow, blue; empty = none
  int TextRowsShown() const;       // textRows on screen: at most ScreenLines()
  };
const Screen &CurrentScreen();
int ScreenLines();                 // lines of the menu area / rows per page
int ScreenColumns();               // columns of the text area
void SetScreenLines(int Lines);    // the columns stay
// Both at once; a text is wrapped anew, its first shown character stays in
// view as far as the text allows.
void SetScreenSize(int Columns, int Lines);

// Clears messages, notes and the screen model; the log sink stays as set.
void Reset();

// --- For the host layer itself and the terminal host ---
Screen &EditScreen();              // the model the menu display draws into
// Called with each message as Skins.Message records it, so a host can draw
// it at once (the loading message must be seen during a blocking download).
void SetMessageHook(void (*Hook)(const Message &));
// The text area: sets the text (and shows it from its first row), the byte
// scrolled to (where the first shown row began when it was scrolled), and a
// scroll that brings the row holding a byte to the top, as far as the text
// allows.
void SetScreenText(const char *Text, bool FixedFont);
size_t TextPosition();
void ShowTextAt(size_t Byte);

// --- The host's menu loop, as VDR's main loop runs an open menu ---
// Owns the open menu; Key() passes a key to it and closes (deletes) it when
// it returns osBack or osEnd.
class MenuLoop {
public:
  ~MenuLoop();
  void Open(cOsdObject *Menu);   // takes ownership and shows it
  eOSState Key(eKeys Key);       // osUnknown when nothing is open
  // Draws the open menu anew (after a change of the screen size): the
  // innermost sub-menu displays itself, keeping its current row, and a text
  // it shows again stays at the position it was scrolled to.
  void Redisplay();
  bool IsOpen() const { return menu != nullptr; }
  cOsdObject *Menu() const { return menu; }
  void Close();
private:
  cOsdObject *menu = nullptr;
  };

} // namespace hoststate
