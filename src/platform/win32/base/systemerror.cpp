#include "platform/win32/base/systemerror.h"

#include "platform/base/systemtext.h"

namespace vantorel {

std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string wide;
  if (n > 0 && text != nullptr) wide.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == u'\r' || wide.back() == u'\n' || wide.back() == u' ' ||
                           wide.back() == u'.'))
    wide.pop_back();
  std::string out = WideToAnsi(wide);
  return out.empty() ? "system error" : out;
}

}  // namespace vantorel
