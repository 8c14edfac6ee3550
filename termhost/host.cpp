// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's main menu, key routing and script-mode blocks.
#include <string>
#include "termhost.h"
#include "vdr/skins.h"

namespace termhost {

namespace {

// The host's main menu as VDR 2.6 lays it out: its four built-in entries,
// the plugins' entries, then Setup, each row with its hotkey digit in front
// (" 5 Deverezu"). termhost has nothing behind the built-in entries, so Ok on
// one only says so. A plugin's menu opens as a sub-menu: Back from it comes
// back here with the cursor on the plugin's row.
class cMainMenu : public cOsdMenu {
 public:
  explicit cMainMenu(Host &H): cOsdMenu("VDR"), host(H)
  {
    static const struct { const char *name; eOSState state; } builtIn[] = {
      { "Schedule", osSchedule }, { "Channels", osChannels },
      { "Timers", osTimers }, { "Recordings", osRecordings },
    };
    for (const auto &b : builtIn)
        AddRow(b.name, b.state, -1);
    for (size_t i = 0; i < H.plugins.size(); i++) {
        const char *entry = H.plugins[i].plugin->MainMenuEntry();
        if (entry)
           AddRow(entry, osPlugin, int(i));
        }
    AddRow("Setup", osSetup, -1);
  }
  // The row of plugin P's entry, or -1 when it has none.
  int PluginRow(size_t P) const
  {
    for (size_t r = 0; r < rows.size(); r++)
        if (rows[r].plugin == int(P))
           return int(r);
    return -1;
  }
  // Makes row R current and acts as Ok on it.
  eOSState Pick(int R)
  {
    SetCurrent(Get(R));
    Display();
    return ProcessKey(kOk);
  }
  // A non-menu OSD object a plugin returned: the host shows it in place of
  // this menu (as VDR does); the caller takes it.
  cOsdObject *TakePluginObject()
  {
    cOsdObject *o = pluginObject;
    pluginObject = nullptr;
    return o;
  }
  virtual eOSState ProcessKey(eKeys Key) override
  {
    if (HasSubMenu())
       return cOsdMenu::ProcessKey(Key);
    if (Key >= k1 && Key <= k9) {
       // The hotkey digit opens its row at once; 0 and digits without a
       // row do nothing.
       int hotkey = Key - k0;
       return hotkey <= int(rows.size()) && hotkey <= 9 ? Pick(hotkey - 1) : osContinue;
       }
    eOSState state = cOsdMenu::ProcessKey(Key);
    int c = Current();
    if (c < 0 || size_t(c) >= rows.size())
       return state;
    switch (state) {
      case osPlugin: {
           cOsdObject *menu = host.plugins[size_t(rows[size_t(c)].plugin)].plugin->MainMenuAction();
           if (!menu)
              return osEnd;
           if (menu->IsMenu())
              return AddSubMenu((cOsdMenu *)menu);
           pluginObject = menu;
           return osPlugin;
           }
      case osSchedule: case osChannels: case osTimers: case osRecordings: case osSetup: {
           std::string text = rows[size_t(c)].name + ": not available in termhost";
           Skins.Message(mtStatus, text.c_str());
           return osContinue;
           }
      case osUnknown:
           return Key == k0 ? osContinue : state;
      default:
           return state;
      }
  }
  virtual ~cMainMenu() override { delete pluginObject; }
 private:
  struct Row { std::string name; int plugin; };
  void AddRow(const std::string &Name, eOSState State, int Plugin)
  {
    // Hotkeys 1 to 9 as VDR numbers its rows; later rows go without one.
    size_t n = rows.size() + 1;
    std::string text = (n <= 9 ? " " + std::to_string(n) + " " : "   ") + Name;
    Add(new cOsdItem(text.c_str(), State));
    rows.push_back(Row{ Name, Plugin });
  }
  Host &host;
  std::vector<Row> rows;
  cOsdObject *pluginObject = nullptr;
};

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
  return "status";
}

}  // namespace

bool ParseKey(const std::string &Name, eKeys &Key)
{
  std::string base = Name;
  int flags = 0;
  const std::string suffix = ":repeat";
  if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
     base.resize(base.size() - suffix.size());
     flags = k_Repeat;
     }
  for (const auto &k : keyNames) {
      if (base == k.name) {
         Key = eKeys(k.key | flags);
         return true;
         }
      }
  return false;
}

std::string Escape(const std::string &s)
{
  std::string r;
  r.reserve(s.size());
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

std::string Block(const std::string &Head, size_t *NextMessage)
{
  std::string b = "== " + Escape(Head) + "\n";
  const hoststate::Screen &s = hoststate::CurrentScreen();
  if (s.open) {
     b += "T:" + Escape(s.title) + "\n";
     for (size_t i = 0; i < s.rows.size(); i++)
         b += (int(i) == s.current ? "S:" : "I:") + Escape(s.rows[i]) + "\n";
     if (s.hasText) {
        size_t start = 0;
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
  for (size_t i = *NextMessage; i < m.size(); i++)
      b += std::string("M:") + TypeName(m[i].type) + ":" + Escape(m[i].text) + "\n";
  *NextMessage = m.size();
  return b;
}

void Host::OpenMainMenu()
{
  loop.Open(new cMainMenu(*this));
}

// The host's main loop does the same with a plugin's non-menu object.
void Host::Settle(eOSState State)
{
  cMainMenu *mainMenu = dynamic_cast<cMainMenu *>(loop.Menu());
  if (State == osPlugin && mainMenu) {
     cOsdObject *object = mainMenu->TakePluginObject();
     if (object)
        loop.Open(object);
     }
}

void Host::Key(eKeys Key)
{
  if (Key == kMenu) {
     // As the host's main loop: Menu closes whatever is open, else opens
     // the main menu.
     if (loop.IsOpen())
        loop.Close();
     else
        OpenMainMenu();
     return;
     }
  Settle(loop.Key(Key));
}

bool Host::Open(const std::string &Name)
{
  for (size_t i = 0; i < plugins.size(); i++) {
      if (plugins[i].name != Name)
         continue;
      OpenMainMenu();
      cMainMenu *mainMenu = dynamic_cast<cMainMenu *>(loop.Menu());
      int row = mainMenu ? mainMenu->PluginRow(i) : -1;
      if (row < 0)
         return false;
      eOSState state = mainMenu->Pick(row);
      if (state == osBack || state == osEnd)
         loop.Close();
      Settle(state);
      return true;
      }
  return false;
}

}  // namespace termhost
