// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The terminal host's main menu and key routing.
#include <string>
#include "host.h"
#include "frame.h"
#include "vdr/skins.h"

namespace termhost {

namespace {

// The host's main menu as VDR 2.6 lays it out: its four built-in entries,
// the plugins' entries, then Setup, each row with its hotkey digit in front
// (" 5 Deverezu"). termhost has nothing behind the built-in entries, so Ok on
// one only says so, for a message's time. A plugin's menu opens as a
// sub-menu: Back from it comes back here with the cursor on the plugin's row.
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
    const std::vector<LoadedPlugin> &plugins = H.plugins.List();
    for (size_t i = 0; i < plugins.size(); i++) {
        const char *entry = plugins[i].plugin->MainMenuEntry();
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
           cOsdObject *menu = host.plugins.List()[size_t(rows[size_t(c)].plugin)].plugin->MainMenuAction();
           if (!menu)
              return osEnd;
           if (menu->IsMenu())
              return AddSubMenu((cOsdMenu *)menu);
           pluginObject = menu;
           return osPlugin;
           }
      case osSchedule: case osChannels: case osTimers: case osRecordings: case osSetup: {
           std::string text = rows[size_t(c)].name + ": not available in termhost";
           Skins.Message(mtInfo, text.c_str());  // for a while, as VDR's notes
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

// What a key may change on screen.
struct Position {
  std::string title;
  int current, listOffset, textOffset;
  bool open;
  bool operator==(const Position &o) const
  {
    return title == o.title && current == o.current && listOffset == o.listOffset && textOffset == o.textOffset && open == o.open;
  }
  };

Position Now()
{
  const hoststate::Screen &s = hoststate::CurrentScreen();
  return Position{ s.title, s.current, s.listOffset, s.textOffset, s.open };
}

} // namespace

void Host::Unload(bool Stop)
{
  loop.Close();  // menus hold plugin code: gone before the libraries
  plugins.Unload(Stop);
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

void Host::KeyToTheEnd(eKeys Key)
{
  // Each press that changes anything moves by a row at least: the rows of
  // the list or text bound the presses.
  const hoststate::Screen &s = hoststate::CurrentScreen();
  for (int limit = s.listTotal + int(s.textRows.size()) + 1; limit > 0; limit--) {
      Position before = Now();
      this->Key(Key);
      if (Now() == before || !loop.IsOpen())
         break;
      }
}

void Host::Resize(int Columns, int Lines)
{
  SetModelSize(Columns, Lines);
  loop.Redisplay();
}

bool Host::Open(const std::string &Name)
{
  const std::vector<LoadedPlugin> &list = plugins.List();
  for (size_t i = 0; i < list.size(); i++) {
      if (list[i].name != Name)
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

} // namespace termhost
