// What the instance guard promises on every system, within one process;
// each build runs it against its own (Linux here, Windows under Wine). The
// guards between processes are each system's own tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "envguard.h"
#include "platform/instanceguard.h"
#include "tempdir.h"

namespace vantorel {
namespace {

using testfixture::TEnvGuard;
using testfixture::TTempDir;

// A name of this run's own: copies of the suite may run side by side.
std::string FreshName() {
  std::random_device random;
  return "vantorel-contract-" + std::to_string(random());
}

TEST(InstanceGuard, OneHolderPerNameAndDuplicatesKeepNothingAlive) {
  // Linux keeps its lock in the runtime folder; Windows ignores this.
  TTempDir runtime;
  TEnvGuard runtimeFolder("XDG_RUNTIME_DIR", runtime.String());
  const std::string name = FreshName(), other = FreshName();

  struct {
    const char* What;
    int Guard;                // which guard the step makes or drops
    const std::string* Name;  // nullptr drops the guard
    bool AlreadyExists;
  } steps[] = {
      {"the first of a name holds it", 0, &name, false},
      {"a second of the name sees the first", 1, &name, true},
      {"another name is free", 2, &other, false},
      {"the holder ends", 0, nullptr, false},
      {"the duplicate kept nothing: the name is free again", 3, &name, false},
      {"and the new holder is seen", 4, &name, true},
  };
  std::map<int, std::unique_ptr<IInstanceGuard>> guards;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    if (step.Name == nullptr) {
      guards.erase(step.Guard);
      continue;
    }
    auto& guard = guards[step.Guard];
    ASSERT_NO_THROW(guard = CreateInstanceGuard(*step.Name));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->AlreadyExists(), step.AlreadyExists);
  }
}

}  // namespace
}  // namespace vantorel
