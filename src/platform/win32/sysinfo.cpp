#include "platform/sysinfo.h"

#include <windows.h>

#include <string>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

class TWindowsSystemInfo final : public ISystemInfo {
 public:
  std::optional<uint32_t> TempVolumeSerialNumber() override {
    // A path that does not fit is not cut: a cut path may name another
    // volume's folder.
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH - 1, temp);
    if (n == 0 || n >= MAX_PATH - 1) return std::nullopt;
    // The volume's own root, also where a folder is mounted below a drive.
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(temp, root, MAX_PATH + 1)) return std::nullopt;
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
      return std::nullopt;
    return static_cast<uint32_t>(serial);
  }

  std::optional<std::string> ComputerName() override {
    std::u16string name(MAX_COMPUTERNAME_LENGTH + 1, u'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetComputerNameW(reinterpret_cast<wchar_t*>(name.data()), &size)) {
      // A longer name than the classic limit: the call told its length.
      if (GetLastError() != ERROR_BUFFER_OVERFLOW || size == 0) return std::nullopt;
      name.assign(size + 1, u'\0');
      size = static_cast<DWORD>(name.size());
      if (!GetComputerNameW(reinterpret_cast<wchar_t*>(name.data()), &size)) return std::nullopt;
    }
    name.resize(size);
    if (name.empty()) return std::nullopt;
    return WideToAnsi(name);
  }
};

}  // namespace

std::unique_ptr<ISystemInfo> CreateSystemInfo() {
  return std::make_unique<TWindowsSystemInfo>();
}

}  // namespace vantorel
