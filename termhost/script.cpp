// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Script mode: key names and the blocks it prints.
#include "script.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "frame.h"
#include "hoststate.h"

namespace termhost {

namespace {

// Names are matched exactly, including case, so "up" is unknown. KeyNames below is a separate text
// and has to be changed along with this table.
const struct { const char *name; eKeys key; } keyNames[] = {
  { "Up", kUp }, { "Down", kDown }, { "Menu", kMenu }, { "Ok", kOk }, { "Back", kBack },
  { "Left", kLeft }, { "Right", kRight }, { "Red", kRed }, { "Green", kGreen },
  { "Yellow", kYellow }, { "Blue", kBlue },
  { "0", k0 }, { "1", k1 }, { "2", k2 }, { "3", k3 }, { "4", k4 },
  { "5", k5 }, { "6", k6 }, { "7", k7 }, { "8", k8 }, { "9", k9 },
};

const char *TypeName(eMessageType Type)
{
  switch (Type) {
    case mtStatus:  return "status";
    case mtInfo:    return "info";
    case mtWarning: return "warning";
    case mtError:   return "error";
    }
  // Reached for a value outside the four cases, so the caller still gets a valid string.
  return "status";
}

bool WriteAll(int Fd, const std::string &s)
{
  size_t done = 0;
  // write may take just part of the data, so the loop goes on from the first byte not yet written.
  // A return of 0 counts as failure, or the loop might never end; an empty string succeeds without
  // a write.
  while (done < s.size()) {
        ssize_t n = write(Fd, s.data() + done, s.size() - done);
        if (n <= 0)
           return false;
        done += size_t(n);
        }
  return true;
}

// What the message line shows after a key: the last message with a time
// shown since the previous block (its time has not run out yet), else the
// status message, until it is taken down.
MessageLine Shown(const std::vector<hoststate::Message> &M, size_t From)
{
  MessageLine line;
  // No break: a later message overwrites an earlier one, so of two timed messages in one block the
  // second reaches the message line, while both get an M: line.
  for (size_t i = From; i < M.size(); i++) {
      if (M[i].type != mtStatus) {
         line.shown = true;
         line.type = M[i].type;
         line.text = M[i].text;
         }
      }
  return WithStatusLine(line);
}

// One block: the screen model after a key, the messages shown since the
// previous block (Messages() from *NextMessage on; a take-down prints
// nothing), then, with a screen size, the screen as drawn.
std::string Block(const std::string &Head, size_t *NextMessage, int Columns, int Lines)
{
  std::string b = "== " + Escape(Head) + "\n";
  const hoststate::Screen &s = hoststate::CurrentScreen();
  // With no screen open, the block goes straight from its head to the messages and the drawn
  // screen.
  if (s.open) {
     b += "T:" + Escape(s.title) + "\n";
     for (size_t i = 0; i < s.rows.size(); i++)
         b += (int(i) == s.current ? "S:" : "I:") + Escape(s.rows[i]) + "\n";
     if (s.hasText) {
        size_t start = 0;
        // Each line feed starts a new X: line, so "a\nb\n" gives "X:a", "X:b" and an empty "X:".
        // An empty text still gives one "X:".
        for (;;) {
            size_t lf = s.text.find('\n', start);
            b += "X:" + Escape(s.text.substr(start, lf == std::string::npos ? std::string::npos : lf - start)) + "\n";
            if (lf == std::string::npos)
               break;
            start = lf + 1;
            }
        }
     static const char *const buttonTags[4] = { "R:", "G:", "Y:", "B:" };
     for (int i = 0; i < 4; i++)
         if (!s.buttons[i].empty())
            b += buttonTags[i] + Escape(s.buttons[i]) + "\n";
     }
  const std::vector<hoststate::Message> &m = hoststate::Messages();
  // *NextMessage must stay put until the end of the method, because Shown below needs the same
  // starting index.
  for (size_t i = *NextMessage; i < m.size(); i++)
      if (!m[i].takeDown)
         b += std::string("M:") + TypeName(m[i].type) + ":" + Escape(m[i].text) + "\n";
  if (Columns > 0) {
     Frame frame(s, Shown(m, *NextMessage), Columns, Lines);
     for (int y = 0; y < frame.Lines(); y++)
         b += "P:" + Escape(frame.Text(y)) + "\n";
     }
  *NextMessage = m.size();
  return b;
}

} // namespace

const char *const KeyNames = "Up Down Menu Ok Back Left Right Red Green Yellow Blue 0-9, NAME:repeat, Size:WxH";

const char *const ResizePrefix = "Size:";

bool IsResize(const std::string &Name)
{
  // compare stops at the end of a shorter name, so "Up" is simply no match. "Size:" alone does
  // match, and ParseSize then refuses it.
  return Name.compare(0, strlen(ResizePrefix), ResizePrefix) == 0;
}

bool ParseSize(const std::string &Text, int *Columns, int *Lines)
{
  const char *p = Text.c_str();
  char *end = nullptr;
  // strtol would also accept leading blanks and a sign, so the first character has to be a digit:
  // "+80x24" is refused.
  if (*p < '0' || *p > '9')
     return false;
  long w = strtol(p, &end, 10);
  // end[1] is read just when *end is 'x', so at worst it is the terminating zero.
  if (*end != 'x' || end[1] < '0' || end[1] > '9')
     return false;
  long h = strtol(end + 1, &end, 10);
  // "80x24 " fails on the trailing blank, and a number too big for long arrives as the largest
  // long and fails against MaxSize. The outputs are written after all checks, so a refused size
  // leaves them as they were.
  if (*end || w < MinColumns || h < MinLines || w > MaxSize || h > MaxSize)
     return false;
  *Columns = int(w);
  *Lines = int(h);
  return true;
}

bool ParseScriptKey(const std::string &Name, ScriptKey &Key)
{
  // Clears what an earlier use left behind; leftover columns would turn a plain key into a resize.
  Key = ScriptKey();
  Key.name = Name;
  if (IsResize(Name))
     return ParseSize(Name.substr(strlen(ResizePrefix)), &Key.columns, &Key.lines);
  std::string base = Name;
  int flags = 0;
  const std::string suffix = ":repeat";
  // "Down:repeat" is looked up as "Down" and gets k_Repeat added to its code. A bare ":repeat" is
  // not longer than the suffix, stays whole and is unknown.
  if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
     base.resize(base.size() - suffix.size());
     flags = k_Repeat;
     }
  for (const auto &k : keyNames) {
      if (base == k.name) {
         Key.key = eKeys(k.key | flags);
         return true;
         }
      }
  return false;
}

std::string Escape(const std::string &s)
{
  std::string r;
  r.reserve(s.size());
  // Going byte by byte is fine for UTF-8, whose multi-byte characters contain no ASCII bytes.
  // Doubling the backslash keeps a real "\n" in the text distinct from an escaped line feed.
  for (char c : s) {
      switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\t': r += "\\t"; break;
        default:   r += c;
        }
      }
  return r;
}

bool RunScript(Host &H, const std::vector<ScriptKey> &Keys, int Columns, int Lines, int Fd)
{
  // Starting at 0 puts the messages recorded before the first key into the start block.
  size_t nextMessage = 0;
  // main has pointed standard output elsewhere, and the blocks go to Fd unbuffered. Flushing first
  // puts text buffered so far ahead of the block that follows.
  fflush(stdout);
  bool ok = WriteAll(Fd, Block("start", &nextMessage, Columns, Lines));
  // The first failed write ends the run, and the remaining keys are not pressed.
  for (size_t i = 0; ok && i < Keys.size(); i++) {
      const ScriptKey &k = Keys[i];
      if (k.columns > 0) {
         // Without --screen, Columns stays 0: a Size: key still resizes the host, but the blocks
         // get no P: lines.
         if (Columns > 0) {
            Columns = k.columns;
            Lines = k.lines;
            }
         H.Resize(k.columns, k.lines);
         }
      else
         H.Key(k.key);
      fflush(stdout);
      ok = WriteAll(Fd, Block(k.name, &nextMessage, Columns, Lines));
      }
  return ok;
}

} // namespace termhost
