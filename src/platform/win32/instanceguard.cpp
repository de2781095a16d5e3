// Single instance through a named mutex. The kernel drops the mutex with the
// last handle, so a crashed copy never blocks a new one.

#include "platform/instanceguard.h"

#include <windows.h>

#include <string>

#include "platform/base/systemtext.h"
#include "platform/win32/base/systemerror.h"

namespace vantorel {
namespace {

class TMutexGuard : public IInstanceGuard {
 public:
  explicit TMutexGuard(HANDLE mutex) : Mutex(mutex) {}
  ~TMutexGuard() override {
    if (Mutex != nullptr) CloseHandle(Mutex);
  }
  TMutexGuard(const TMutexGuard&) = delete;
  TMutexGuard& operator=(const TMutexGuard&) = delete;
  bool AlreadyExists() const override { return Mutex == nullptr; }

 private:
  HANDLE Mutex;
};

std::string SystemMessage(DWORD code) {
  return SystemErrorText(code) + " (error " + std::to_string(code) + ")";
}

}  // namespace

std::unique_ptr<IInstanceGuard> CreateInstanceGuard(const std::string& name) {
  // An empty name would make an unnamed mutex that no other copy can see.
  if (name.empty() || name.find('\0') != std::string::npos)
    throw EInstanceGuardError("The instance name is empty or holds a NUL character");
  const std::u16string wide = AnsiToWide(name);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, reinterpret_cast<const wchar_t*>(wide.c_str()));
  const DWORD code = GetLastError();
  // Denied: the name is there, made by a copy that runs with rights this one
  // lacks (an elevated one, or another user's in the same namespace).
  if (mutex == nullptr && code == ERROR_ACCESS_DENIED)
    return std::make_unique<TMutexGuard>(nullptr);
  if (mutex == nullptr) {
    // ERROR_INVALID_HANDLE: the name belongs to an object of another kind.
    const std::string reason = code == ERROR_INVALID_HANDLE
                                   ? "the name belongs to another kind of object"
                                   : SystemMessage(code);
    throw EInstanceGuardError("Cannot use the mutex '" + name + "': " + reason);
  }
  if (code == ERROR_ALREADY_EXISTS) {
    // A duplicate lets go at once, so that it never keeps the name alive
    // after the running copy has ended.
    CloseHandle(mutex);
    return std::make_unique<TMutexGuard>(nullptr);
  }
  return std::make_unique<TMutexGuard>(mutex);
}

}  // namespace vantorel
