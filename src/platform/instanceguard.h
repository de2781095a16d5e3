#pragma once
// One copy per user session: a named guard held for the life of the window.
#include <memory>
#include <stdexcept>
#include <string>

namespace vantorel {

class IInstanceGuard {
 public:
  virtual ~IInstanceGuard() = default;  // releases the guard
  // true when another live process already holds a guard of this name.
  virtual bool AlreadyExists() const = 0;
};

// The guard cannot be created at all. The message names the file or object
// and the reason, so that the user can mend it; it is not a running copy.
class EInstanceGuardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Never null: raises EInstanceGuardError when the guard cannot be created.
std::unique_ptr<IInstanceGuard> CreateInstanceGuard(const std::string& name);

}  // namespace vantorel
