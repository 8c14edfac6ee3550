// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// termhost's interactive mode: the screen model drawn with ncurses in the
// manner of a TV menu.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <iconv.h>
#include <wchar.h>
#include <chrono>
#include <string>
#include <vector>

#include "termhost.h"
#include "vdr/tools.h"

namespace termhost {

namespace {

SCREEN *screen = nullptr;
FILE *ttyIn = nullptr, *ttyOut = nullptr;

using Clock = std::chrono::steady_clock;
// The host's default message time, for messages given 0 seconds.
const int defaultMessageSeconds = 3;

struct Shown {
  bool active = false;
  eMessageType type = mtStatus;
  std::string text;
  Clock::time_point until;
} status;

enum { pairTitle = 1, pairCurrent, pairRed, pairGreen, pairYellow, pairBlue, pairInfo, pairWarning, pairError, pairStatus };

// Texts are in the system character set (null: UTF-8).
std::wstring Wide(const std::string &s)
{
  std::wstring w;
  const char *from = cCharSetConv::SystemCharacterTable();
  iconv_t cd = iconv_open("WCHAR_T", from ? from : "UTF-8");
  if (cd == (iconv_t)-1) {
     for (unsigned char c : s)
         w += wchar_t(c < 0x80 ? c : '?');
     return w;
     }
  std::string in = s;
  char *ip = &in[0];
  size_t il = in.size();
  std::vector<wchar_t> out(in.size() + 1);
  while (il > 0) {
        char *op = (char *)out.data();
        size_t ol = out.size() * sizeof(wchar_t);
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        w.append(out.data(), (wchar_t *)op - out.data());
        if (r == (size_t)-1 && errno != E2BIG) {
           w += L'?';  // an invalid byte: show it and go on
           ip++;
           il--;
           }
        }
  iconv_close(cd);
  return w;
}

int Width(wchar_t c)
{
  if (c == L'\t')
     return 1;
  int n = wcwidth(c);
  return n < 0 ? 0 : n;
}

// Writes at most Columns columns of Text at (Y, X); tabs become spaces.
void Put(int Y, int X, const std::wstring &Text, int Columns)
{
  std::wstring shown;
  int used = 0;
  for (wchar_t c : Text) {
      int n = Width(c);
      if (used + n > Columns)
         break;
      shown += c == L'\t' ? L' ' : c;
      used += n;
      }
  mvaddnwstr(Y, X, shown.c_str(), int(shown.size()));
}

// A text line cut into pieces of at most Columns columns.
std::vector<std::wstring> Wrap(const std::wstring &Line, int Columns)
{
  std::vector<std::wstring> pieces;
  std::wstring piece;
  int used = 0;
  for (wchar_t c : Line) {
      int n = Width(c);
      if (used + n > Columns && !piece.empty()) {
         pieces.push_back(piece);
         piece.clear();
         used = 0;
         }
      piece += c;
      used += n;
      }
  pieces.push_back(piece);
  return pieces;
}

int AreaLines()
{
  return LINES > 4 ? LINES - 3 : 1;
}

void DrawStatus()
{
  int y = LINES - 2;
  move(y, 0);
  clrtoeol();
  if (status.active && Clock::now() >= status.until)
     status.active = false;
  if (!status.active)
     return;
  int pair = status.type == mtError ? pairError : status.type == mtWarning ? pairWarning : status.type == mtInfo ? pairInfo : pairStatus;
  attron(COLOR_PAIR(pair) | A_BOLD);
  mvhline(y, 0, ' ', COLS);
  Put(y, 1, Wide(status.text), COLS - 2);
  attroff(COLOR_PAIR(pair) | A_BOLD);
}

void Draw()
{
  const hoststate::Screen &s = hoststate::CurrentScreen();
  erase();
  attron(COLOR_PAIR(pairTitle) | A_BOLD);
  mvhline(0, 0, ' ', COLS);
  Put(0, 1, s.open ? Wide(s.title) : L"(no menu open: m = Menu, q = quit)", COLS - 2);
  attroff(COLOR_PAIR(pairTitle) | A_BOLD);
  int lines = AreaLines();
  if (s.open) {
     for (size_t i = 0; i < s.rows.size() && int(i) < lines; i++) {
         bool current = int(i) == s.current;
         if (current) {
            attron(COLOR_PAIR(pairCurrent) | A_BOLD);
            mvhline(1 + int(i), 0, ' ', COLS);
            }
         Put(1 + int(i), 2, Wide(s.rows[i]), COLS - 3);
         if (current)
            attroff(COLOR_PAIR(pairCurrent) | A_BOLD);
         }
     if (s.hasText) {
        // The text area begins with the line the menu scrolled to.
        int y = 1 + int(s.rows.size());
        int line = 0;
        size_t start = 0;
        while (y <= lines) {
              size_t lf = s.text.find('\n', start);
              if (line >= s.textOffset) {
                 std::string l = s.text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
                 for (const std::wstring &piece : Wrap(Wide(l), COLS - 2)) {
                     if (y > lines)
                        break;
                     Put(y++, 1, piece, COLS - 2);
                     }
                 }
              if (lf == std::string::npos)
                 break;
              start = lf + 1;
              line++;
              }
        }
     static const int pairs[4] = { pairRed, pairGreen, pairYellow, pairBlue };
     int w = COLS / 4;
     for (int i = 0; i < 4; i++) {
         if (s.buttons[i].empty())
            continue;
         std::wstring label = Wide(s.buttons[i]);
         attron(COLOR_PAIR(pairs[i]) | A_BOLD);
         mvhline(LINES - 1, i * w, ' ', w - 1);
         int n = 0;
         for (wchar_t c : label)
             n += Width(c);
         int x = i * w + (n < w - 1 ? (w - 1 - n) / 2 : 0);
         Put(LINES - 1, x, label, w - 1);
         attroff(COLOR_PAIR(pairs[i]) | A_BOLD);
         }
     }
  DrawStatus();
  refresh();
}

// Skins.Message: shown at once, even when a blocking call follows.
void OnMessage(const hoststate::Message &M)
{
  status.active = true;
  status.type = M.type;
  status.text = M.text;
  status.until = Clock::now() + std::chrono::seconds(M.seconds > 0 ? M.seconds : defaultMessageSeconds);
  DrawStatus();
  refresh();
}

bool MapKey(int Ch, eKeys &Key)
{
  switch (Ch) {
    case KEY_UP:        Key = kUp; return true;
    case KEY_DOWN:      Key = kDown; return true;
    case KEY_LEFT:      Key = kLeft; return true;
    case KEY_RIGHT:     Key = kRight; return true;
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

}  // namespace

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
     }
  hoststate::SetScreenLines(AreaLines());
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
  for (;;) {
      Draw();
      int ch = getch();
      if (ch == ERR)
         continue;  // a tick: lets an expired message go
      if (ch == 'q')
         break;
      if (ch == KEY_RESIZE) {
         hoststate::SetScreenLines(AreaLines());
         if (H.loop.Menu())
            H.loop.Menu()->Show();
         continue;
         }
      eKeys key;
      if (MapKey(ch, key))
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

}  // namespace termhost
