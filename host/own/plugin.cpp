// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's plugin base class: the defaults of the host's own.
#include "vdr/plugin.h"

#include <errno.h>
#include <sys/stat.h>
#include <string>

cString cPlugin::configDirectory;

cPlugin::cPlugin(void)
{
  name = NULL;
}

cPlugin::~cPlugin()
{
}

void cPlugin::SetName(const char *s)
{
  name = s;  // not copied: the host keeps the name for the plugin's life
}

const char *cPlugin::CommandLineHelp(void) { return NULL; }
bool cPlugin::ProcessArgs(int argc, char *argv[]) { (void)argc; (void)argv; return true; }
bool cPlugin::Initialize(void) { return true; }
bool cPlugin::Start(void) { return true; }
void cPlugin::Stop(void) {}
void cPlugin::Housekeeping(void) {}
void cPlugin::MainThreadHook(void) {}
cString cPlugin::Active(void) { return NULL; }
time_t cPlugin::WakeupTime(void) { return 0; }
const char *cPlugin::MainMenuEntry(void) { return NULL; }
cOsdObject *cPlugin::MainMenuAction(void) { return NULL; }
cMenuSetupPage *cPlugin::SetupMenu(void) { return NULL; }
bool cPlugin::SetupParse(const char *Name, const char *Value) { (void)Name; (void)Value; return false; }
bool cPlugin::Service(const char *Id, void *Data) { (void)Id; (void)Data; return false; }
const char **cPlugin::SVDRPHelpPages(void) { return NULL; }
cString cPlugin::SVDRPCommand(const char *Command, const char *Option, int &ReplyCode) { (void)Command; (void)Option; (void)ReplyCode; return NULL; }

void cPlugin::SetConfigDirectory(const char *Dir)
{
  configDirectory = Dir;
}

// Creates Path and its missing parents, as "mkdir -p".
static bool MakeDirs(const std::string &Path)
{
  for (size_t pos = 1; pos <= Path.size(); pos++) {
      if (pos == Path.size() || Path[pos] == '/') {
         std::string part = Path.substr(0, pos);
         struct stat st;
         if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
               esyslog("ERROR: %s exists and is not a directory", part.c_str());
               return false;
               }
            }
         else if (mkdir(part.c_str(), 0755) < 0 && errno != EEXIST) {
            LOG_ERROR_STR(part.c_str());
            return false;
            }
         }
      }
  return true;
}

const char *cPlugin::ConfigDirectory(const char *PluginName)
{
  // One buffer, as with the host: the result stays valid until the next call.
  static cString buffer;
  const char *dir = configDirectory;
  buffer = cString::sprintf("%s/plugins%s%s", dir ? dir : ".", PluginName ? "/" : "", PluginName ? PluginName : "");
  return MakeDirs(*buffer) ? *buffer : NULL;
}
