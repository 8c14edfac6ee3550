// The terminal host's main menu, key routing and script-mode blocks.
#include "termhost.h"

namespace termhost {

namespace {

// The host's main menu, with only the plugins' entries.
class cMainMenu : public cOsdMenu {
 public:
  explicit cMainMenu(Host &H): cOsdMenu("VDR")
  {
    for (size_t i = 0; i < H.plugins.size(); i++) {
        const char *entry = H.plugins[i].plugin->MainMenuEntry();
        if (entry) {
           Add(new cOsdItem(entry, osPlugin));
           rowPlugin.push_back(i);
           }
        }
  }
  // The plugin of the current row, or -1.
  int CurrentPlugin() const
  {
    int c = Current();
    return c >= 0 && size_t(c) < rowPlugin.size() ? int(rowPlugin[size_t(c)]) : -1;
  }
 private:
  std::vector<size_t> rowPlugin;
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
  cMainMenu *mainMenu = dynamic_cast<cMainMenu *>(loop.Menu());
  eOSState state = loop.Key(Key);
  if (state == osPlugin && mainMenu && loop.Menu() == mainMenu) {
     int p = mainMenu->CurrentPlugin();
     cOsdObject *menu = p >= 0 ? plugins[size_t(p)].plugin->MainMenuAction() : nullptr;
     // The plugin's menu replaces the main menu; none closes the OSD.
     if (menu)
        loop.Open(menu);
     else
        loop.Close();
     }
}

}  // namespace termhost
