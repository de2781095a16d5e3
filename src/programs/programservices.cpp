#include "programs/programservices.h"

#include <chrono>
#include <utility>

#include "about/extensioninfo.h"
#include "app/settings.h"
#include "platform/blur.h"
#include "platform/instanceguard.h"
#include "platform/process.h"

namespace vantorel {

TProgramServices::TProgramServices()
    : Registry(CreateUserRegistry()),
      Autostart(CreateAutostart()),
      Associations(CreateAssociationView()),
      Launcher(CreateLauncher()),
      Tone(CreateTone()),
      LogFiles(CreateLogFileService()),
      SystemInfo(CreateSystemInfo()) {}

THostServices TProgramServices::HostServices(std::vector<std::string> arguments) {
  THostServices services;
  TMainFormServices& form = services.Form;
  form.Sampler = &Sampler;
  form.Tone = Tone.get();
  form.Registry = Registry.get();
  form.Autostart = Autostart.get();
  form.LogFiles = LogFiles.get();
  form.CreateInstanceGuard = [](const std::string& name) { return CreateInstanceGuard(name); };
  form.Now = [] { return std::chrono::system_clock::now(); };
  form.DefaultLogFile = [] { return DefaultLogFile(); };
  form.ExecutablePath = ExecutablePath();
  form.Arguments = std::move(arguments);
  services.SystemInfo = SystemInfo.get();
  services.OpenInBrowser = [this](const std::string& address) {
    return OpenInBrowser(address, *Associations, *Launcher);
  };
  services.EnableBlurBehind = EnableBlurBehind;
  services.ExtendGlassFrame = ExtendGlassFrame;
  return services;
}

}  // namespace vantorel
