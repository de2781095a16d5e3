#pragma once
// One copy per user session: a named guard held for the life of the window.
#include <memory>
#include <string>

namespace vantorel {

class IInstanceGuard {
 public:
  virtual ~IInstanceGuard() = default;  // releases the guard
  // true when another live process already holds a guard of this name.
  virtual bool AlreadyExists() const = 0;
};

// nullptr when the guard cannot be created at all (which callers treat as a
// running copy).
std::unique_ptr<IInstanceGuard> CreateInstanceGuard(const std::string& name);

}  // namespace vantorel
