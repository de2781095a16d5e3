// The system's performance data, processor object only. The block's layout
// is the system's own, so it goes to the sampler unchanged.

#include "platform/perfdata.h"

#include <windows.h>

namespace vantorel {
namespace {

class TRegistryPerfSource final : public IPerfDataSource {
 public:
  TRegistryPerfSource() = default;
  // Closing the key ends the system's collection for this process.
  ~TRegistryPerfSource() override {
    if (Opened) RegCloseKey(HKEY_PERFORMANCE_DATA);
  }
  TRegistryPerfSource(const TRegistryPerfSource&) = delete;
  TRegistryPerfSource& operator=(const TRegistryPerfSource&) = delete;

  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    DWORD bytes = size;
    Opened = true;
    const LONG rc =
        RegQueryValueExW(HKEY_PERFORMANCE_DATA, L"238", nullptr, nullptr, buffer, &bytes);
    if (rc == ERROR_SUCCESS) {
      // Never more than the buffer holds, whatever the count claims.
      if (bytes < size) size = bytes;
      return PerfQueryOk;
    }
    // The count that comes with a short buffer is not defined for this key:
    // the caller grows in its own steps.
    if (rc == ERROR_MORE_DATA) size = 0;
    return static_cast<uint32_t>(rc);
  }

  bool QueryVersion() override {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) != 0;
  }

 private:
  bool Opened = false;
};

}  // namespace

std::unique_ptr<IPerfDataSource> CreatePerfDataSource() {
  return std::make_unique<TRegistryPerfSource>();
}

}  // namespace vantorel
