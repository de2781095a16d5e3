#pragma once
// Sets or removes an environment variable of this process for a test, and
// puts back what was there when the guard ends.
#include <optional>
#include <string>

namespace vantorel::testfixture {

// nullopt removes the variable. On Windows an empty value removes it too:
// the system keeps no empty variables.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

class TEnvGuard {
 public:
  explicit TEnvGuard(std::string name);
  TEnvGuard(std::string name, const std::optional<std::string>& value);
  ~TEnvGuard();
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

  void Set(const std::optional<std::string>& value);

 private:
  std::string Name;
  std::optional<std::string> Saved;
};

}  // namespace vantorel::testfixture
