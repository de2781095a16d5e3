#pragma once
// Registry keys opened through the Win32 API, shared by the services that
// keep their data in the registry or read it from there.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace vantorel {

// Names and paths in UTF-16 by the ANSI code page; nullopt for text the
// registry could not hold as given (an embedded NUL would cut it short and
// name another key or value).
std::optional<std::wstring> RegistryName(const std::string& name);

// true when the key is there, also when we may not open it.
bool RegistryKeyExists(TRootKey root, const std::string& path);

// nullptr when the key cannot be opened with that access (or created).
std::unique_ptr<IRegistryKey> OpenRegistryKey(TRootKey root, const std::string& path, bool create,
                                              REGSAM access);

}  // namespace vantorel
