// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Test plugin: a status monitor that records what VDR's skin reports about
// the OSD (title, rows, current row, text page, colour buttons, status-line
// messages) and hands it to the test driver as one JSON line over SVDRP:
// "PLUG osdrecorder STATE". A state is marked settled once VDR's main thread
// has gone to sleep after the last notification (it waits for a key, a
// message's time or a transfer): what it drew is then complete, not caught in
// the middle of a redraw. The state carries the time of that last
// notification (CLOCK_MONOTONIC, for the benchmark). The monitor is called on
// VDR's main thread, the SVDRP command on the SVDRP thread and the watch on a
// thread of its own, hence the lock.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <vdr/plugin.h>
#include <vdr/status.h>
#include <vdr/thread.h>

#include "seconds.h"
#include "threadsleep.h"

namespace {

std::string JsonString(const char *S)
{
  std::string out = "\"";
  for (const unsigned char *p = (const unsigned char *)S; *p; p++) {
      switch (*p) {
        case '"':  out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
             if (*p < 0x20) {
                char buf[8];
                snprintf(buf, sizeof(buf), "\\u%04x", *p);
                out += buf;
                }
             else {
                out += (char)*p;  // bytes above 0x7f pass as they are (UTF-8)
                }
        }
      }
  return out + "\"";
}

std::string JsonOpt(bool Has, const std::string &S)
{
  return Has ? JsonString(S.c_str()) : "null";
}

double Now(void)
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// --- cOsdRecorder ---

class cOsdRecorder : public cStatus {
public:
  /// Waits up to TimeoutMs for a state that is not settled; true with its
  /// sequence number in Seq if there is one.
  bool WaitUnsettled(int TimeoutMs, long &Seq)
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return settledSeq != seq; }))
       return false;
    Seq = seq;
    return true;
  }

  /// Marks the state Seq settled, unless a notification has come since.
  void Settle(long Seq)
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (Seq == seq) {
       settledSeq = seq;
       settledAt = notedAt;
       }
  }

  std::string State(void)
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::string j = "{\"seq\":" + std::to_string(seq);
    j += std::string(",\"settled\":") + (seq == settledSeq ? "true" : "false");
    j += ",\"settled_at\":" + Seconds(settledAt);
    j += ",\"title\":" + JsonOpt(hasTitle, title);
    j += ",\"rows\":[";
    for (size_t i = 0; i < rows.size(); i++)
        j += (i ? "," : "") + JsonString(rows[i].c_str());
    j += "],\"current\":" + JsonOpt(hasCurrent, current);
    j += ",\"text\":" + JsonOpt(hasText, text);
    j += ",\"scroll\":[" + std::to_string(scrollUp) + "," + std::to_string(scrollDown) + "]";
    j += ",\"buttons\":[";
    for (int i = 0; i < 4; i++)
        j += std::string(i ? "," : "") + JsonOpt(hasButton[i], buttons[i]);
    j += "],\"message\":" + JsonOpt(hasMessage, message);
    j += ",\"messages\":[";
    for (size_t i = 0; i < messages.size(); i++)
        j += (i ? "," : "") + JsonString(messages[i].c_str());
    j += "],\"events\":[";
    for (size_t i = 0; i < events.size(); i++)
        j += (i ? "," : "") + JsonString(events[i].c_str());
    return j + "]}";
  }

protected:
  // VDR 2.7 adds overloads with a message type, a selectable flag and an
  // index, which by default hand on to these; keep them visible.
  using cStatus::OsdStatusMessage;
  using cStatus::OsdItem;
  using cStatus::OsdCurrentItem;

  void OsdClear(void) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("clear");
    // A message shown without a menu ends with its display's deletion, which
    // VDR reports as a clear, not as a null status message.
    hasTitle = hasCurrent = hasText = hasMessage = false;
    message.clear();
    title.clear();
    rows.clear();
    current.clear();
    text.clear();
    scrollUp = scrollDown = 0;
    for (int i = 0; i < 4; i++) {
        hasButton[i] = false;
        buttons[i].clear();
        }
  }
  void OsdTitle(const char *Title) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("title", Title);
    hasTitle = Title != nullptr;
    title = Title ? Title : "";
  }
  void OsdStatusMessage(const char *Message) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("message", Message);
    hasMessage = Message != nullptr;
    message = Message ? Message : "";
    if (Message)
       messages.push_back(Message);
  }
  void OsdHelpKeys(const char *Red, const char *Green, const char *Yellow, const char *Blue) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("helpkeys");
    const char *keys[4] = {Red, Green, Yellow, Blue};
    for (int i = 0; i < 4; i++) {
        hasButton[i] = keys[i] != nullptr;
        buttons[i] = keys[i] ? keys[i] : "";
        }
  }
  void OsdItem(const char *Text, int Index) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("item " + std::to_string(Index), Text);
    if (Index < 0)
       return;
    if ((size_t)Index >= rows.size())
       rows.resize(Index + 1);
    rows[Index] = Text ? Text : "";
  }
  void OsdCurrentItem(const char *Text) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note("current", Text);
    hasCurrent = Text != nullptr;
    current = Text ? Text : "";
  }
  void OsdTextItem(const char *Text, bool Scroll) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    Note(std::string("textitem scroll=") + (Scroll ? "1" : "0"), Text);
    if (Text) {
       hasText = true;
       text = Text;
       scrollUp = scrollDown = 0;
       }
    else if (Scroll) {
       scrollUp++;
       }
    else {
       scrollDown++;
       }
  }

private:
  // Runs under the lock the notification took.
  void Note(const std::string &What, const char *Arg = nullptr)
  {
    seq++;
    notedAt = Now();
    changed.notify_all();
    std::string e = std::to_string(seq) + " " + What;
    if (Arg)
       e += std::string(" ") + (strlen(Arg) > 60 ? std::string(Arg, 60) + "..." : Arg);
    events.push_back(e);
    if (events.size() > 300)
       events.erase(events.begin());
  }

  std::mutex mutex;
  std::condition_variable changed;  // seq moved on
  long seq = 0;
  double notedAt = 0;    // when seq last moved on, in seconds of CLOCK_MONOTONIC
  long settledSeq = -1;  // the last seq seen with VDR's main thread asleep after it
  double settledAt = 0;  // notedAt of settledSeq
  bool hasTitle = false, hasCurrent = false, hasText = false, hasMessage = false;
  std::string title, current, text, message;
  std::vector<std::string> rows;
  int scrollUp = 0, scrollDown = 0;
  bool hasButton[4] = {false, false, false, false};
  std::string buttons[4];
  std::vector<std::string> messages;  // every message shown, in order
  std::vector<std::string> events;    // recent notifications, for diagnosis
  };

// --- cSettleWatch ---

// Settles the recorder's state once VDR's main thread, the one that draws and
// notifies, has slept through a check interval (asleep at both ends, no
// sleep begun in between) with no notification since the state was read.
// A thread that is running or waiting for the processor does not count.
class cSettleWatch : public cThread {
public:
  explicit cSettleWatch(cOsdRecorder &Recorder) : cThread("osdrecorder settle watch"), recorder(Recorder) {}
  ~cSettleWatch() override { Cancel(3); }

  /// False if the main thread's state can't be read (no /proc).
  static bool CanWatch(void)
  {
    ThreadSleep s;
    return ReadThreadSleep(getpid(), s);
  }

protected:
  void Action(void) override
  {
    const pid_t mainThread = getpid();  // VDR draws on the process's first thread
    while (Running()) {
          long seq;
          if (!recorder.WaitUnsettled(100, seq))
             continue;
          ThreadSleep before, after;
          bool read = ReadThreadSleep(mainThread, before);
          cCondWait::SleepMs(CheckMs);
          if (!read || !ReadThreadSleep(mainThread, after)) {
             esyslog("osdrecorder: lost the main thread's state in /proc/self/task");
             break;
             }
          if (before.asleep && after.asleep && before.switches == after.switches)
             recorder.Settle(seq);
          }
  }

private:
  static const int CheckMs = 1;
  cOsdRecorder &recorder;
  };

// --- cPluginOsdRecorder ---

class cPluginOsdRecorder : public cPlugin {
public:
  ~cPluginOsdRecorder() override
  {
    delete watch;
    delete recorder;
  }
  const char *Version(void) override { return "1"; }
  const char *Description(void) override { return "records the OSD for tests"; }
  bool Initialize(void) override
  {
    if (!cSettleWatch::CanWatch()) {
       esyslog("osdrecorder: can't read the main thread's state in /proc/self/task");
       return false;
       }
    recorder = new cOsdRecorder;  // registers itself with VDR's monitors
    watch = new cSettleWatch(*recorder);
    return true;
  }
  bool Start(void) override { return watch->Start(); }
  void Stop(void) override
  {
    delete watch;  // ends the thread
    watch = nullptr;
  }
  const char **SVDRPHelpPages(void) override
  {
    static const char *pages[] = {"STATE\n    The recorded OSD state as one JSON line.", nullptr};
    return pages;
  }
  cString SVDRPCommand(const char *Command, const char *Option, int &ReplyCode) override
  {
    (void)Option;
    if (strcasecmp(Command, "STATE") == 0 && recorder) {
       ReplyCode = 900;
       return recorder->State().c_str();
       }
    return nullptr;
  }

private:
  cOsdRecorder *recorder = nullptr;
  cSettleWatch *watch = nullptr;
  };

} // namespace

VDRPLUGINCREATOR(cPluginOsdRecorder);
