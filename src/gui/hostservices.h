#pragma once
// What a renderer takes from the program's wiring: the window logic's
// services and the About window's. The same for every renderer.
#include <cstdint>
#include <functional>

#include "about/aboutform.h"
#include "app/mainform.h"

namespace vantorel {

struct THostServices {
  TMainFormServices Form;
  ISystemInfo* SystemInfo = nullptr;  // for the About window's contact link
  TOpenInBrowser OpenInBrowser;
  TEnableBlurBehind EnableBlurBehind;
  // The glass frame of the About window, where the system draws one.
  std::function<int32_t(uint64_t windowId, int left, int top, int right, int bottom)>
      ExtendGlassFrame;
};

}  // namespace vantorel
