// The wiring both programs share: every service made once, on the running
// system, and handed to a renderer complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "envguard.h"
#include "gui/hostcommon.h"
#include "platform/process.h"
#include "programs/programservices.h"
#include "tempdir.h"

namespace vantorel {
namespace {

using testfixture::TEnvGuard;
using testfixture::TTempDir;

class ProgramServices : public ::testing::Test {
 protected:
  // Linux's services find the user's folders here; Windows ignores these.
  TTempDir Home;
  TEnvGuard Config{"XDG_CONFIG_HOME", Home.String()};
  TEnvGuard State{"XDG_STATE_HOME", Home.String()};
};

TEST_F(ProgramServices, EveryServiceAHostChecksForIsThere) {
  TProgramServices program;
  const THostServices services = program.HostServices({"/autorun", "second"});
  EXPECT_NO_THROW(CheckHostServices(services));
  EXPECT_TRUE(services.ExtendGlassFrame);
  EXPECT_EQ(services.Form.ExecutablePath, ExecutablePath());
  EXPECT_EQ(services.Form.Arguments, (std::vector<std::string>{"/autorun", "second"}));
  EXPECT_FALSE(services.Form.DefaultLogFile().empty());
  EXPECT_NE(services.Form.CreateInstanceGuard, nullptr);
}

// The renderer may ask again (a second window, say): it gets the same
// services, not new ones with state of their own.
TEST_F(ProgramServices, MadeOnceHandedOutAgain) {
  TProgramServices program;
  const THostServices first = program.HostServices({});
  const THostServices second = program.HostServices({});
  EXPECT_EQ(first.Form.Registry, second.Form.Registry);
  EXPECT_EQ(first.Form.Autostart, second.Form.Autostart);
  EXPECT_EQ(first.Form.Sampler, second.Form.Sampler);
  EXPECT_EQ(first.Form.Tone, second.Form.Tone);
  EXPECT_EQ(first.Form.LogFiles, second.Form.LogFiles);
  EXPECT_EQ(first.SystemInfo, second.SystemInfo);
}

}  // namespace
}  // namespace vantorel
