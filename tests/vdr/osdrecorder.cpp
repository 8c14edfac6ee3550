// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Test plugin: a status monitor that records what VDR's skin reports about
// the OSD (title, rows, current row, text page, colour buttons, status-line
// messages) and hands it to the test driver as one JSON line over SVDRP:
// "PLUG osdrecorder STATE", marked settled once VDR's main loop has come round
// since the last notification, with the time it did (CLOCK_MONOTONIC, for the
// benchmark). The monitor is called on VDR's main thread, the SVDRP command
// on the SVDRP thread, hence the lock.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <vdr/plugin.h>
#include <vdr/status.h>

namespace {

std::string JsonString(const char *s) {
  std::string out = "\"";
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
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
        } else {
          out += (char)*p;  // bytes above 0x7f pass as they are (UTF-8)
        }
    }
  }
  return out + "\"";
}

std::string JsonOpt(bool has, const std::string &s) {
  return has ? JsonString(s.c_str()) : "null";
}

class cOsdRecorder : public cStatus {
 public:
  // VDR calls this once per pass of its main loop, after the pass has drawn
  // what its keys asked for: a state with no notification since then is
  // complete, not caught in the middle of a redraw.
  void MainLoopPassed() {
    std::lock_guard<std::mutex> lock(mutex);
    if (settledSeq != seq) {
      settledSeq = seq;
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      settledAt = now.tv_sec + now.tv_nsec / 1e9;
    }
  }

  std::string State() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string j = "{\"seq\":" + std::to_string(seq);
    j += std::string(",\"settled\":") + (seq == settledSeq ? "true" : "false");
    char at[32];
    snprintf(at, sizeof(at), "%.6f", settledAt);
    j += std::string(",\"settled_at\":") + at;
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
  void OsdClear() override {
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
  void OsdTitle(const char *Title) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note("title", Title);
    hasTitle = Title != nullptr;
    title = Title ? Title : "";
  }
  void OsdStatusMessage(const char *Message) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note("message", Message);
    hasMessage = Message != nullptr;
    message = Message ? Message : "";
    if (Message)
      messages.push_back(Message);
  }
  void OsdHelpKeys(const char *Red, const char *Green, const char *Yellow, const char *Blue) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note("helpkeys");
    const char *keys[4] = {Red, Green, Yellow, Blue};
    for (int i = 0; i < 4; i++) {
      hasButton[i] = keys[i] != nullptr;
      buttons[i] = keys[i] ? keys[i] : "";
    }
  }
  void OsdItem(const char *Text, int Index) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note("item " + std::to_string(Index), Text);
    if (Index < 0)
      return;
    if ((size_t)Index >= rows.size())
      rows.resize(Index + 1);
    rows[Index] = Text ? Text : "";
  }
  void OsdCurrentItem(const char *Text) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note("current", Text);
    hasCurrent = Text != nullptr;
    current = Text ? Text : "";
  }
  void OsdTextItem(const char *Text, bool Scroll) override {
    std::lock_guard<std::mutex> lock(mutex);
    Note(std::string("textitem scroll=") + (Scroll ? "1" : "0"), Text);
    if (Text) {
      hasText = true;
      text = Text;
      scrollUp = scrollDown = 0;
    } else if (Scroll) {
      scrollUp++;
    } else {
      scrollDown++;
    }
  }

 private:
  // Runs under the lock the notification took.
  void Note(const std::string &what, const char *arg = nullptr) {
    seq++;
    std::string e = std::to_string(seq) + " " + what;
    if (arg)
      e += std::string(" ") + (strlen(arg) > 60 ? std::string(arg, 60) + "..." : arg);
    events.push_back(e);
    if (events.size() > 300)
      events.erase(events.begin());
  }

  std::mutex mutex;
  long seq = 0;
  long settledSeq = -1;  // seq when VDR's main loop last came round
  double settledAt = 0;  // when it did, in seconds of CLOCK_MONOTONIC
  bool hasTitle = false, hasCurrent = false, hasText = false, hasMessage = false;
  std::string title, current, text, message;
  std::vector<std::string> rows;
  int scrollUp = 0, scrollDown = 0;
  bool hasButton[4] = {false, false, false, false};
  std::string buttons[4];
  std::vector<std::string> messages;  // every message shown, in order
  std::vector<std::string> events;    // recent notifications, for diagnosis
};

class cPluginOsdRecorder : public cPlugin {
 public:
  ~cPluginOsdRecorder() override { delete recorder; }
  const char *Version() override { return "1"; }
  const char *Description() override { return "records the OSD for tests"; }
  bool Initialize() override {
    recorder = new cOsdRecorder;  // registers itself with VDR's monitors
    return true;
  }
  void MainThreadHook() override {
    if (recorder)
      recorder->MainLoopPassed();
  }
  const char **SVDRPHelpPages() override {
    static const char *pages[] = {"STATE\n    The recorded OSD state as one JSON line.", nullptr};
    return pages;
  }
  cString SVDRPCommand(const char *Command, const char *Option, int &ReplyCode) override {
    (void)Option;
    if (strcasecmp(Command, "STATE") == 0 && recorder) {
      ReplyCode = 900;
      return recorder->State().c_str();
    }
    return nullptr;
  }

 private:
  cOsdRecorder *recorder = nullptr;
};

}  // namespace

VDRPLUGINCREATOR(cPluginOsdRecorder);
