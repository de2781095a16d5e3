#include "platform/launcher.h"

#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

std::wstring Wide(const std::string& text) {
  const std::u16string wide = AnsiToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

// One argument as the C run time's start-up code splits it back: quoted
// when it holds a blank or a quote or is empty; backslashes doubled only
// where they come before a quote.
void AppendArgument(std::string& line, const std::string& argument) {
  if (!line.empty()) line += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

std::string ParameterText(const TLaunchParameters& parameters) {
  if (const auto* text = std::get_if<TWindowsParameters>(&parameters)) return text->Text;
  std::string line;
  for (const auto& argument : std::get<TArgumentVector>(parameters)) AppendArgument(line, argument);
  return line;
}

class TShellLauncher final : public ILauncher {
 public:
  bool Launch(const std::string& executable, const TLaunchParameters& parameters) override {
    // A NUL would cut the text short and start something else than asked.
    const std::string text = ParameterText(parameters);
    if (executable.empty() || executable.find('\0') != std::string::npos ||
        text.find('\0') != std::string::npos)
      return false;
    const std::wstring file = Wide(executable);
    const std::wstring arguments = Wide(text);

    // The shell may hand the start to extensions that need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // A failure is the caller's to report (or not): no message box from the
    // shell, and no return before the program has been started.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_SHOW;
    const bool started = ShellExecuteExW(&info) && reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
    if (SUCCEEDED(com)) CoUninitialize();
    return started;
  }
};

}  // namespace

std::unique_ptr<ILauncher> CreateLauncher() {
  return std::make_unique<TShellLauncher>();
}

}  // namespace vantorel
