// The terminal host: loads plugins as the host does and runs their menus,
// either from a script of key names or on an ncurses screen.
#pragma once

#include <string>
#include <vector>
#include "vdr/keys.h"
#include "vdr/osdbase.h"
#include "vdr/plugin.h"
#include "hoststate.h"

namespace termhost {

// Key names as the host's remote-control setup has them, "NAME:repeat" for a
// held key. False for an unknown name.
bool ParseKey(const std::string &Name, eKeys &Key);

// A line-safe value: backslash, line feed and tab written as \\, \n, \t.
std::string Escape(const std::string &s);

// One block of script output: the screen after a key, and the messages
// shown since the previous block (Messages() from index *NextMessage on).
std::string Block(const std::string &Head, size_t *NextMessage);

struct LoadedPlugin {
  std::string name;
  std::vector<std::string> args;  // args[0] is the name, as the host passes it
  std::string file;
  void *handle = nullptr;
  cPlugin *plugin = nullptr;
  void (*destroyer)(cPlugin *) = nullptr;
};

// The running host: its plugins and the open OSD object.
class Host {
 public:
  std::vector<LoadedPlugin> plugins;
  hoststate::MenuLoop loop;
  // The main menu's rows are the plugins' main-menu entries.
  void OpenMainMenu();
  // Menu toggles the main menu; other keys go to the open menu, and Ok on a
  // main-menu row puts that plugin's menu in place of the main menu.
  void Key(eKeys Key);
};

// The ncurses screen. OpenScreen takes the terminal and then sends standard
// output and standard error to LogFd, so nothing a plugin writes garbles
// the screen; RunScreen routes keys until q; CloseScreen gives the terminal
// back.
bool OpenScreen(int LogFd);
void RunScreen(Host &H);
void CloseScreen();

}  // namespace termhost
