// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost's interactive mode: frames painted with ncurses in the manner of
// a TV menu.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <limits.h>
#include <unistd.h>
#include <wchar.h>
#include <chrono>
#include <string>

#include "frame.h"
#include "screen.h"

namespace termhost {

namespace {

SCREEN *screen = nullptr;
FILE *ttyIn = nullptr, *ttyOut = nullptr;

using Clock = std::chrono::steady_clock;
// The host's default message time, for messages given 0 seconds.
const int defaultMessageSeconds = 3;

// A message with a time (all but status messages), until it runs out.
struct Timed {
  bool active = false;
  eMessageType type = mtInfo;
  std::string text;
  Clock::time_point until;
  } timed;

enum { pairTitle = 1, pairCurrent, pairRed, pairGreen, pairYellow, pairBlue, pairInfo, pairWarning, pairError, pairStatus, pairHint };

attr_t Attributes(Style S, short *Pair)
{
  static const short pairs[] = {
    0, pairTitle, pairCurrent, pairRed, pairGreen, pairYellow, pairBlue,
    pairStatus, pairInfo, pairWarning, pairError, 0, pairHint,
  };
  *Pair = has_colors() ? pairs[S] : 0;
  switch (S) {
    case styleText:      return A_NORMAL;
    case styleScrollbar: return A_NORMAL;
    case styleHint:      return A_DIM;
    case styleCurrent:   return has_colors() ? A_BOLD : A_REVERSE;
    default:             return has_colors() ? A_BOLD : A_REVERSE | A_BOLD;
    }
}

// The terminal's locale may not print every character: such glyphs are
// drawn as '?' in each of their columns, so every glyph keeps its columns.
bool Printable(const std::wstring &Wide)
{
  char buf[MB_LEN_MAX];
  mbstate_t state{};
  for (wchar_t c : Wide)
      if (wcrtomb(buf, c, &state) == size_t(-1))
         return false;
  return true;
}

MessageLine Current()
{
  MessageLine line;
  if (timed.active && Clock::now() >= timed.until)
     timed.active = false;
  if (timed.active) {
     line.shown = true;
     line.type = timed.type;
     line.text = timed.text;
     }
  return WithStatusLine(line);
}

void Draw()
{
  // The key hint shows on the message line while no message is up.
  Frame frame(hoststate::CurrentScreen(), Current(), COLS, LINES, KeyHint(COLS));
  erase();
  for (int y = 0; y < frame.Lines(); y++) {
      for (int x = 0; x < frame.Columns(); x++) {
          const Cell &c = frame.At(y, x);
          if (c.covered)
             continue;
          short pair;
          attr_t attr = Attributes(c.style, &pair);
          cchar_t cc;
          if (Printable(c.wide))
             setcchar(&cc, c.wide.c_str(), attr, pair, nullptr);
          else {
             setcchar(&cc, L"?", attr, pair, nullptr);
             for (int k = 1; x + k < frame.Columns() && frame.At(y, x + k).covered; k++)
                 mvadd_wch(y, x + k, &cc);
             }
          mvadd_wch(y, x, &cc);
          }
      }
  refresh();
}

// Skins.Message: drawn at once, even when a blocking call follows (the
// loading notice shows during the download).
void OnMessage(const hoststate::Message &M)
{
  if (M.type != mtStatus) {
     timed.active = true;
     timed.type = M.type;
     timed.text = M.text;
     timed.until = Clock::now() + std::chrono::seconds(M.seconds > 0 ? M.seconds : defaultMessageSeconds);
     }
  Draw();
}

bool MapKey(int Ch, eKeys &Key)
{
  switch (Ch) {
    case KEY_UP:        Key = kUp; return true;
    case KEY_DOWN:      Key = kDown; return true;
    case KEY_LEFT: case KEY_PPAGE:  Key = kLeft; return true;
    case KEY_RIGHT: case KEY_NPAGE: Key = kRight; return true;
    case '\n': case '\r': case KEY_ENTER: Key = kOk; return true;
    case KEY_BACKSPACE: case 127: case 8: case 27: Key = kBack; return true;
    case KEY_F(1): case 'r': Key = kRed; return true;
    case KEY_F(2): case 'g': Key = kGreen; return true;
    case KEY_F(3): case 'y': Key = kYellow; return true;
    case KEY_F(4): case 'b': Key = kBlue; return true;
    case 'm':           Key = kMenu; return true;
    default:
         if (Ch >= '0' && Ch <= '9') {
            Key = eKeys(k0 + (Ch - '0'));
            return true;
            }
    }
  return false;
}

} // namespace

bool OpenScreen(int LogFd)
{
  int in = dup(0), out = dup(1);
  ttyIn = in >= 0 ? fdopen(in, "r") : nullptr;
  ttyOut = out >= 0 ? fdopen(out, "w") : nullptr;
  if (!ttyIn || !ttyOut)
     return false;
  screen = newterm(nullptr, ttyOut, ttyIn);
  if (!screen)
     return false;
  set_term(screen);
  // From here the terminal is ncurses' alone.
  fflush(stdout);
  fflush(stderr);
  dup2(LogFd, 1);
  dup2(LogFd, 2);
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  timeout(200);
  if (has_colors()) {
     start_color();
     use_default_colors();
     init_pair(pairTitle, COLOR_WHITE, COLOR_BLUE);
     init_pair(pairCurrent, COLOR_BLACK, COLOR_CYAN);
     init_pair(pairRed, COLOR_WHITE, COLOR_RED);
     init_pair(pairGreen, COLOR_BLACK, COLOR_GREEN);
     init_pair(pairYellow, COLOR_BLACK, COLOR_YELLOW);
     init_pair(pairBlue, COLOR_WHITE, COLOR_BLUE);
     init_pair(pairInfo, COLOR_BLACK, COLOR_GREEN);
     init_pair(pairWarning, COLOR_BLACK, COLOR_YELLOW);
     init_pair(pairError, COLOR_WHITE, COLOR_RED);
     init_pair(pairStatus, COLOR_BLACK, COLOR_CYAN);
     init_pair(pairHint, -1, -1);
     }
  SetModelSize(COLS, LINES);
  hoststate::SetMessageHook(OnMessage);
  Draw();
  return true;
}

bool RunScreen(Host &H, const std::string &Open)
{
  if (!Open.empty()) {
     Draw();  // the main menu stays in view during a blocking download
     if (!H.Open(Open))
        return false;
     }
  // Drawn after a key, and on a tick only when a timed message has run out.
  bool redraw = true;
  for (;;) {
      if (redraw)
         Draw();
      int ch = getch();
      redraw = ch != ERR || (timed.active && Clock::now() >= timed.until);
      if (ch == ERR)
         continue;
      if (ch == 'q')
         break;
      eKeys key;
      if (ch == KEY_RESIZE)
         H.Resize(COLS, LINES);
      else if (ch == KEY_HOME)
         H.KeyToTheEnd(kLeft);
      else if (ch == KEY_END)
         H.KeyToTheEnd(kRight);
      else if (MapKey(ch, key))
         H.Key(key);
      }
  return true;
}

void CloseScreen()
{
  hoststate::SetMessageHook(nullptr);
  if (screen) {
     endwin();
     delscreen(screen);
     screen = nullptr;
     }
  if (ttyIn)
     fclose(ttyIn);
  if (ttyOut)
     fclose(ttyOut);
  ttyIn = ttyOut = nullptr;
}

} // namespace termhost
