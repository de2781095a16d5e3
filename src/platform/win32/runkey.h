#pragma once
// The login entries of the per-user Run key, under any key path, so that the
// behaviour with a missing key can be shown without touching the real one.
#include <memory>
#include <string>

#include "platform/autostart.h"

namespace vantorel {

// "Software\Microsoft\Windows\CurrentVersion\Run".
extern const char* const RunKeyPath;

// Entries under HKEY_CURRENT_USER\<keyPath>; the key is never created.
std::unique_ptr<IAutostart> CreateRunKeyAutostart(const std::string& keyPath);

}  // namespace vantorel
