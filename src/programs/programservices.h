#pragma once
// The platform's services, made once by the program and handed to its
// renderer; shared by the Qt and the Win32 wiring.
#include <memory>
#include <string>
#include <vector>

#include "app/loadsampler.h"
#include "gui/hostservices.h"
#include "platform/assocview.h"
#include "platform/autostart.h"
#include "platform/base/logfile.h"
#include "platform/launcher.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "platform/tone.h"

namespace vantorel {

class TProgramServices {
 public:
  TProgramServices();
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;

  // Refers to this object's services: it must outlive the renderer.
  THostServices HostServices(std::vector<std::string> arguments);

 private:
  std::unique_ptr<IRegistry> Registry;
  std::unique_ptr<IAutostart> Autostart;
  std::unique_ptr<IAssociationView> Associations;
  std::unique_ptr<ILauncher> Launcher;
  std::unique_ptr<ITone> Tone;
  std::unique_ptr<ILogFileService> LogFiles;
  std::unique_ptr<ISystemInfo> SystemInfo;
  TModuleLoadSampler Sampler;
};

}  // namespace vantorel
