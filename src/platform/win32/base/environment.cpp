#include "platform/win32/base/environment.h"

#include <windows.h>

#include <string>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The folder calls answer the size they need when the buffer is short.
template <typename Call>
std::string Folder(Call call) {
  std::u16string buf(MAX_PATH + 1, u'\0');
  for (;;) {
    const UINT n = call(reinterpret_cast<wchar_t*>(buf.data()), static_cast<UINT>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.assign(n + 1, u'\0');
  }
  // A drive root ("C:\") keeps its backslash; a folder loses it.
  if (buf.size() > 3 && buf.back() == u'\\') buf.pop_back();
  return WideToAnsi(buf);
}

}  // namespace

std::string ExpandEnvironmentText(const std::string& text) {
  const std::u16string source = AnsiToWide(text);
  std::u16string buf(1024, u'\0');
  for (;;) {
    const DWORD n = ExpandEnvironmentStringsW(Wide(source), reinterpret_cast<wchar_t*>(buf.data()),
                                              static_cast<DWORD>(buf.size()));
    if (n == 0) return text;
    // n counts the terminating NUL; more than the buffer means it was short.
    if (n <= buf.size()) {
      buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
      return WideToAnsi(buf);
    }
    buf.assign(n, u'\0');
  }
}

std::string SystemFolder() {
  return Folder([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
}

std::string WindowsFolder() {
  return Folder([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
}

}  // namespace vantorel
