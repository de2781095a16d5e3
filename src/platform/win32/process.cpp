#include "platform/process.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/base/systemtext.h"

namespace vantorel {

std::string ExecutablePath() {
  // A cut path fills the buffer to its end; grow until it leaves room.
  std::u16string buf(MAX_PATH, u'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buf.size());
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buf.data()), size);
    if (n == 0)
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "Can't get the path of the running program");
    if (n < size) {
      buf.resize(n);
      return WideToAnsi(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace vantorel
