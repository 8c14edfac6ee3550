// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Test plugin: gives a headless VDR the one device it insists on ("no primary
// device found" otherwise) and a screen for its OSD. The device decodes,
// tunes and records nothing. As primary device it provides a true-colour OSD
// of a chosen screen size (--size=WIDTHxHEIGHT, default 1280x720): VDR scales
// the OSD and its fonts to it, and whatever a skin flushes, through pixmaps
// (true colour) or through palette bitmaps (8 bits and less), lands on the
// screen as a TV would show it. "PLUG nulldevice SAVE <file>" writes the
// screen as PNG, the OSD laid over black (no video); "PLUG nulldevice
// FLUSHES" counts the flushes so far and names how the last one drew
// ("pixmaps" or "bitmaps") and when (CLOCK_MONOTONIC). VDR's main loop
// draws, then flushes the OSD before it waits for a key, and at least once a
// second: a driver that has seen a drawing finished saves once a flush has
// come after it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <mutex>
#include <string>
#include <time.h>
#include <vector>

#include <vdr/device.h>
#include <vdr/osd.h>
#include <vdr/plugin.h>

#include "pngfile.h"
#include "seconds.h"

namespace {

class cCanvasOsd;

// --- cScreen ---

// The TV's picture: the image of the OSD VDR keeps active (one at a time),
// or nothing. OSDs are drawn and flushed on VDR's main thread, the screen is
// saved on the SVDRP thread: an OSD writes its image under the screen's lock.
class cScreen {
public:
  void SetSize(int Width, int Height)
  {
    width = Width;
    height = Height;
  }
  int Width(void) const { return width; }
  int Height(void) const { return height; }
  std::mutex &Mutex(void) { return mutex; }

  void Attach(cCanvasOsd *Osd)
  {
    std::lock_guard<std::mutex> lock(mutex);
    osds.push_back(Osd);
  }
  void Detach(cCanvasOsd *Osd);
  // Picks the OSD to show after one came, went or changed its activity.
  void Compose(void);
  // After an OSD's flush: the count moves on, Kind names its drawing.
  void Flushed(const char *Kind)
  {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::lock_guard<std::mutex> lock(mutex);
    flushes++;
    lastKind = Kind;
    lastAt = now.tv_sec + now.tv_nsec / 1e9;
  }
  // "COUNT KIND SECONDS": the flushes so far, how and when the last drew.
  std::string Flushes(void)
  {
    std::lock_guard<std::mutex> lock(mutex);
    return std::to_string(flushes) + " " + lastKind + " " + Seconds(lastAt);
  }
  // The screen as RGB over black, three bytes a pixel, row by row.
  std::vector<unsigned char> Rgb(void);

private:
  void PickShown(void);  // under the lock
  std::mutex mutex;
  int width = 0, height = 0;       // set before the first OSD exists
  std::vector<cCanvasOsd *> osds;  // in order of creation
  cCanvasOsd *shown = nullptr;
  long flushes = 0;
  const char *lastKind = "none";
  double lastAt = 0;  // seconds of CLOCK_MONOTONIC
  };

cScreen Screen;

// --- cCanvasOsd ---

// An OSD that keeps, in screen coordinates, what it has flushed. VDR's cOsd
// does all the drawing; Flush takes the dirty parts of the pixmaps (a
// true-colour OSD) or of the palette bitmaps (any other) into the image.
class cCanvasOsd : public cOsd {
public:
  cCanvasOsd(int Left, int Top, uint Level)
      : cOsd(Left, Top, Level), image((size_t)Screen.Width() * Screen.Height(), clrTransparent) {
    Screen.Attach(this);
  }
  ~cCanvasOsd() override { Screen.Detach(this); }

  bool Shown(void) { return Active(); }
  // ARGB as VDR draws it; read under the screen's lock.
  const std::vector<tColor> &Image(void) const { return image; }

  void SetActive(bool On) override
  {
    cOsd::SetActive(On);
    Screen.Compose();
  }

  eOsdError SetAreas(const tArea *Areas, int NumAreas) override
  {
    eOsdError result = cOsd::SetAreas(Areas, NumAreas);
    if (result == oeOk) {
       std::lock_guard<std::mutex> lock(Screen.Mutex());
       std::fill(image.begin(), image.end(), clrTransparent);
       }
    return result;
  }

  void Flush(void) override
  {
    if (!Active())
       return;
    if (IsTrueColor()) {
       LOCK_PIXMAPS;
       while (cPixmapMemory *pm = dynamic_cast<cPixmapMemory *>(RenderPixmaps())) {
             const cRect &vp = pm->ViewPort();
             const tColor *data = (const tColor *)pm->Data();
             std::lock_guard<std::mutex> lock(Screen.Mutex());
             for (int y = 0; y < vp.Height(); y++)
                 for (int x = 0; x < vp.Width(); x++)
                     Put(vp.X() + x, vp.Y() + y, data[y * vp.Width() + x]);
             DestroyPixmap(pm);
             }
       }
    else {
       std::lock_guard<std::mutex> lock(Screen.Mutex());
       for (int i = 0; cBitmap *b = GetBitmap(i); i++) {
           int x1, y1, x2, y2;
           if (!b->Dirty(x1, y1, x2, y2))
              continue;
           for (int y = y1; y <= y2; y++)
               for (int x = x1; x <= x2; x++)
                   Put(b->X0() + x, b->Y0() + y, b->GetColor(x, y));
           b->Clean();
           }
       }
    Screen.Flushed(IsTrueColor() ? "pixmaps" : "bitmaps");
  }

private:
  // X, Y relative to the OSD's origin; clipped to the screen.
  void Put(int X, int Y, tColor C)
  {
    X += Left();
    Y += Top();
    if (X >= 0 && Y >= 0 && X < Screen.Width() && Y < Screen.Height())
       image[(size_t)Y * Screen.Width() + X] = C;
  }

  std::vector<tColor> image;
  };

// --- cScreen (needs cCanvasOsd) ---

void cScreen::Detach(cCanvasOsd *Osd)
{
  std::lock_guard<std::mutex> lock(mutex);
  osds.erase(std::remove(osds.begin(), osds.end(), Osd), osds.end());
  PickShown();
}

void cScreen::Compose(void)
{
  std::lock_guard<std::mutex> lock(mutex);
  PickShown();
}

void cScreen::PickShown(void)
{
  auto active = std::find_if(osds.begin(), osds.end(), [](cCanvasOsd *o) { return o->Shown(); });
  shown = active == osds.end() ? nullptr : *active;
}

std::vector<unsigned char> cScreen::Rgb(void)
{
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<unsigned char> rgb((size_t)width * height * 3, 0);
  if (!shown)
     return rgb;
  const std::vector<tColor> &pixels = shown->Image();
  for (size_t i = 0; i < pixels.size(); i++) {
      tColor c = pixels[i];
      unsigned a = c >> 24;
      rgb[3 * i] = (unsigned char)(((c >> 16) & 0xFF) * a / 255);
      rgb[3 * i + 1] = (unsigned char)(((c >> 8) & 0xFF) * a / 255);
      rgb[3 * i + 2] = (unsigned char)((c & 0xFF) * a / 255);
      }
  return rgb;
}

// --- cCanvasOsdProvider ---

class cCanvasOsdProvider : public cOsdProvider {
protected:
  cOsd *CreateOsd(int Left, int Top, uint Level) override { return new cCanvasOsd(Left, Top, Level); }
  bool ProvidesTrueColor(void) override { return true; }
  };

// --- cNullDevice ---

class cNullDevice : public cDevice {
public:
  cNullDevice(void) {}
  cString DeviceType(void) const override { return "null"; }
  cString DeviceName(void) const override { return "e2e null device"; }

  void GetOsdSize(int &Width, int &Height, double &PixelAspect) override
  {
    Width = Screen.Width();
    Height = Screen.Height();
    PixelAspect = 1.0;
  }

protected:
  void MakePrimaryDevice(bool On) override
  {
    if (On)
       new cCanvasOsdProvider;  // replaces (deletes) any earlier provider; VDR owns it
    cDevice::MakePrimaryDevice(On);
  }
  };

// --- cPluginNullDevice ---

class cPluginNullDevice : public cPlugin {
public:
  const char *Version(void) override { return "1"; }
  const char *Description(void) override { return "device that decodes nothing, with an OSD screen"; }
  const char *CommandLineHelp(void) override
  {
    return "  -s WxH,   --size=WxH     screen size of the OSD in pixels (default 1280x720)\n";
  }

  bool ProcessArgs(int argc, char *argv[]) override
  {
    static const struct option options[] = {{"size", required_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "s:", options, nullptr)) != -1) {
          if (c != 's')
             return false;
          char tail;
          if (sscanf(optarg, "%dx%d%c", &width, &height, &tail) != 2 || width < 64 || height < 64 ||
              width > 7680 || height > 4320) {
             fprintf(stderr, "nulldevice: bad screen size '%s'\n", optarg);
             return false;
             }
          }
    return true;
  }

  // Devices must exist before VDR picks its primary device, which it does
  // after initialising the plugins.
  bool Initialize(void) override
  {
    Screen.SetSize(width, height);
    new cNullDevice;  // VDR owns its devices and deletes them at shutdown
    return true;
  }

  const char **SVDRPHelpPages(void) override
  {
    static const char *pages[] = {
        "SAVE <file>\n"
        "    Writes the screen (the OSD over black) to <file> as PNG.",
        "FLUSHES\n"
        "    The number of times an active OSD has been flushed, how the last\n"
        "    one drew: \"pixmaps\" (true colour) or \"bitmaps\" (palette), and\n"
        "    when (seconds of CLOCK_MONOTONIC).",
        nullptr};
    return pages;
  }

  cString SVDRPCommand(const char *Command, const char *Option, int &ReplyCode) override
  {
    if (strcasecmp(Command, "FLUSHES") == 0) {
       ReplyCode = 900;
       return Screen.Flushes().c_str();
       }
    if (strcasecmp(Command, "SAVE") != 0)
       return nullptr;
    if (!Option || !*Option) {
       ReplyCode = 501;
       return "missing file name";
       }
    std::string error;
    if (!WritePng(Option, Screen.Width(), Screen.Height(), Screen.Rgb(), error)) {
       ReplyCode = 554;
       return cString::sprintf("can't write %s: %s", Option, error.c_str());
       }
    ReplyCode = 900;
    return cString::sprintf("%dx%d screen written to %s", Screen.Width(), Screen.Height(), Option);
  }

private:
  int width = 1280, height = 720;
  };

} // namespace

VDRPLUGINCREATOR(cPluginNullDevice);
