#pragma once
// The identification string that the contact link carries.
#include <string>

#include "platform/sysinfo.h"

namespace vantorel {

// Serial of the temporary folder's volume as eight upper-case hex digits;
// "00000000" when it cannot be read.
std::string TempVolumeSerial(ISystemInfo& system);

// "<prefix>|<serial>|0|027000|<computer name>|", encoded with EncodeText.
std::string MachineIdString(ISystemInfo& system);

}  // namespace vantorel
