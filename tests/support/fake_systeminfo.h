#pragma once
// The computer's facts as a test sets them: the About window and the
// contact link must not ask the computer itself.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/sysinfo.h"

namespace vantorel::testing {

class TFakeSystemInfo final : public ISystemInfo {
 public:
  TFakeSystemInfo() = default;
  TFakeSystemInfo(std::optional<uint32_t> serial, std::optional<std::string> name)
      : Serial(serial), Name(std::move(name)) {}
  std::optional<uint32_t> TempVolumeSerialNumber() override { return Serial; }
  std::optional<std::string> ComputerName() override { return Name; }

  std::optional<uint32_t> Serial = 0x0BADF00Du;
  std::optional<std::string> Name = std::string("studio-pc");
};

}  // namespace vantorel::testing
