#include "about/machineid.h"

#include <cstdio>

#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {

std::string TempVolumeSerial(ISystemInfo& system) {
  // An unreadable volume still gives a well-formed field.
  const uint32_t serial = system.TempVolumeSerialNumber().value_or(0);
  char text[9];
  std::snprintf(text, sizeof(text), "%8.8X", static_cast<unsigned>(serial));
  return text;
}

std::string MachineIdString(ISystemInfo& system) {
  std::string id = DecodeText(MachineIdPrefix);
  id += '|';
  id += TempVolumeSerial(system);
  id += "|0";
  id += '|';
  id += BuildNumber;
  id += '|';
  id += system.ComputerName().value_or("<noname>");
  id += '|';
  return EncodeText(id);
}

}  // namespace vantorel
