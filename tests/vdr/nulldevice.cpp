// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Test plugin: gives a headless VDR the one device it insists on ("no primary
// device found" otherwise). The device decodes, tunes and records nothing.
#include <vdr/device.h>
#include <vdr/plugin.h>

namespace {

class cNullDevice : public cDevice {
 public:
  cNullDevice() {}
  cString DeviceType() const override { return "null"; }
  cString DeviceName() const override { return "e2e null device"; }
};

class cPluginNullDevice : public cPlugin {
 public:
  const char *Version() override { return "1"; }
  const char *Description() override { return "device that decodes nothing"; }
  // Devices must exist before VDR picks its primary device, which it does
  // after initialising the plugins.
  bool Initialize() override {
    new cNullDevice;  // VDR owns its devices and deletes them at shutdown
    return true;
  }
};

}  // namespace

VDRPLUGINCREATOR(cPluginNullDevice);
