// Wiring only: the services of this platform, the Win32 renderer and the
// window logic.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/loadsampler.h"
#include "gui/win32/trayhost.h"
#include "gui/win32/widetext.h"
#include "platform/base/systemtext.h"
#include "programs/processorsource.h"
#include "programs/programservices.h"

using namespace vantorel;

namespace {

void ErrorBox(const std::string& text) {
  MessageBoxW(nullptr, Wide(text).c_str(), L"Vantorel", MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

// The arguments after the program name, as the system split them.
std::vector<std::string> Arguments() {
  std::vector<std::string> result;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return result;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument(list[i]);
    result.push_back(WideToAnsi(std::u16string(argument.begin(), argument.end())));
  }
  LocalFree(list);
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  const TProcessorSource source = CreateProgramProcessorSource();
  try {
    StartLoadSampling(source);
  } catch (const std::exception& error) {
    ErrorBox(error.what());
    return 1;
  }

  int result = 0;
  try {
    // Every service of the program is made here; the renderer only hands
    // them on.
    TProgramServices program;
    TWin32HostServices services = program.HostServices(Arguments());

    TWin32Host host(std::move(services), instance);
    host.Start();
    result = host.Run();
  } catch (const std::exception& error) {
    ErrorBox(error.what());
    result = 1;
  }
  StopLoadSampling();
  return result;
}
