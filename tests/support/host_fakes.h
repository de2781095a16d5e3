#pragma once
// What a renderer's host takes from the wiring, made from fakes: a test
// takes out what it checks.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fake_systeminfo.h"
#include "gui/hostservices.h"
#include "mainform_fakes.h"
#include "platform/blur.h"
#include "platform/sysinfo.h"

namespace vantorel::testing {

// Everything the host needs, from fakes; a test takes out what it checks.
inline THostServices FakeServices(TScriptedSampler& sampler, TFakeTone& tone,
                                  TMemoryRegistry& registry, TFakeAutostart& autostart,
                                  TStdioLogFiles& logFiles, ISystemInfo& systemInfo,
                                  int* blurRequests = nullptr) {
  THostServices services;
  TMainFormServices& form = services.Form;
  form.Sampler = &sampler;
  form.Tone = &tone;
  form.Registry = &registry;
  form.Autostart = &autostart;
  form.LogFiles = &logFiles;
  form.CreateInstanceGuard = [](const std::string&) -> std::unique_ptr<IInstanceGuard> {
    return std::make_unique<TFakeGuard>(false, nullptr);
  };
  form.Now = [] { return std::chrono::system_clock::now(); };
  form.DefaultLogFile = [] { return std::string(); };
  form.ExecutablePath = "/usr/bin/vantorel";
  services.SystemInfo = &systemInfo;
  services.OpenInBrowser = [](const std::string&) { return false; };
  services.EnableBlurBehind = [blurRequests](uint64_t, bool, const TBlurRegion&, bool, uint32_t) {
    if (blurRequests) ++*blurRequests;
    return BlurServiceMissing;
  };
  return services;
}

// The fakes a complete set of services refers to, for a test to look into.
struct TServiceFakes {
  TJournal Journal;
  TScriptedSampler Sampler;
  TFakeTone Tone;
  TMemoryRegistry Registry{Journal};
  TFakeAutostart Autostart;
  TStdioLogFiles LogFiles;
  TFakeSystemInfo System;
  int BlurRequests = 0;
  THostServices Services() {
    return FakeServices(Sampler, Tone, Registry, Autostart, LogFiles, System, &BlurRequests);
  }
};

}  // namespace vantorel::testing
