#pragma once
// Facts about this computer that the contact identification string carries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class ISystemInfo {
 public:
  virtual ~ISystemInfo() = default;
  // Serial number of the volume that holds the temporary folder; nullopt when
  // the folder or its volume cannot be read.
  virtual std::optional<uint32_t> TempVolumeSerialNumber() = 0;
  // The computer's name, whole; nullopt when it cannot be read.
  virtual std::optional<std::string> ComputerName() = 0;
};

std::unique_ptr<ISystemInfo> CreateSystemInfo();

}  // namespace vantorel
