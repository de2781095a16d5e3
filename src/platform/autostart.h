#pragma once
// The login entry that starts the program with "/autorun" when the user logs
// on (the Run key on Windows, an XDG autostart desktop file on Linux).
#include <memory>
#include <string>

namespace vantorel {

class IAutostart {
 public:
  virtual ~IAutostart() = default;
  // false when the place that holds login entries cannot be reached at all,
  // as when the Run key fails to open.
  virtual bool KeyOpens() = 0;
  // true when an entry of that name is in effect.
  virtual bool Exists(const std::string& name) = 0;
  // true when an entry was removed.
  virtual bool Remove(const std::string& name) = 0;
  // Writes the entry for "<executablePath>" /autorun; false when it cannot.
  virtual bool Write(const std::string& name, const std::string& executablePath) = 0;
  // Why the last Write or Remove failed, in words for the user (the file and
  // the system's reason), where the place knows; empty otherwise.
  virtual std::string FailureReason() const { return {}; }
  // The menu item's words for it, as the system's users know it.
  virtual std::string Caption() const = 0;
};

// The login entries of the user running the program.
std::unique_ptr<IAutostart> CreateAutostart();

}  // namespace vantorel
