// What the login entry promises on every system; each build runs it against
// its own (the XDG autostart folder here, the Run key under Wine).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "envguard.h"
#include "platform/autostart.h"
#include "platform/process.h"
#include "tempdir.h"

namespace vantorel {
namespace {

using testfixture::TEnvGuard;
using testfixture::TTempDir;

TEST(Autostart, WritesFindsAndRemovesTheProgramsOwnEntry) {
  // Linux keeps login entries in the config folder; Windows ignores this.
  TTempDir config;
  TEnvGuard configFolder("XDG_CONFIG_HOME", config.String());
  std::random_device random;
  const std::string name = "VantorelContract" + std::to_string(random() % 1000000u);
  const auto autostart = CreateAutostart();
  ASSERT_TRUE(autostart->KeyOpens());
  EXPECT_FALSE(autostart->Caption().empty());

  struct {
    const char* What;
    bool (*Step)(IAutostart&, const std::string& name);
    bool Result, ExistsAfter;
  } steps[] = {
      {"nothing to remove at first",
       [](IAutostart& a, const std::string& n) { return a.Remove(n); }, false, false},
      {"an empty path makes no entry",
       [](IAutostart& a, const std::string& n) { return a.Write(n, ""); }, false, false},
      {"the program's own path makes one",
       [](IAutostart& a, const std::string& n) { return a.Write(n, ExecutablePath()); }, true,
       true},
      {"writing it again keeps one",
       [](IAutostart& a, const std::string& n) { return a.Write(n, ExecutablePath()); }, true,
       true},
      {"it is removed", [](IAutostart& a, const std::string& n) { return a.Remove(n); }, true,
       false},
      {"and is gone", [](IAutostart& a, const std::string& n) { return a.Remove(n); }, false,
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    EXPECT_EQ(step.Step(*autostart, name), step.Result);
    EXPECT_EQ(autostart->Exists(name), step.ExistsAfter);
  }
  autostart->Remove(name);
}

}  // namespace
}  // namespace vantorel
