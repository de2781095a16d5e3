// The factories without arguments that the program's wiring uses: each must
// find the running user's folders from the environment, as the ones taking a
// folder are given them by the tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/assocview.h"
#include "platform/autostart.h"
#include "platform/registry.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class PlatformDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("platformdefaults-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root / "config");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) Saved = old;
    setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
  }
  void TearDown() override {
    if (Saved)
      setenv("XDG_CONFIG_HOME", Saved->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(Root);
  }
  fs::path Root;
  std::optional<std::string> Saved;
};

TEST_F(PlatformDefaultsTest, LoginEntryGoesToTheUsersAutostartFolder) {
  auto autostart = CreateAutostart();
  ASSERT_NE(autostart, nullptr);
  ASSERT_TRUE(autostart->Write("Vantorel", "/usr/bin/vantorel"));
  EXPECT_TRUE(fs::is_regular_file(Root / "config" / "autostart" / "Vantorel.desktop"));
  EXPECT_TRUE(autostart->Exists("Vantorel"));
}

TEST_F(PlatformDefaultsTest, SettingsGoToTheUsersConfigFolder) {
  auto registry = CreateUserRegistry();
  ASSERT_NE(registry, nullptr);
  TRegistry reg(*registry);
  ASSERT_TRUE(reg.OpenKey("Software\\Maker\\Product", true));
  reg.WriteBool("BusyAlert", true);
  reg.CloseKey();
  EXPECT_TRUE(fs::is_regular_file(Root / "config" / "Maker" / "Product.reg"));
  TRegistry again(*registry);
  ASSERT_TRUE(again.OpenKeyReadOnly("Software\\Maker\\Product"));
  EXPECT_TRUE(again.ReadBool("BusyAlert"));
}

TEST_F(PlatformDefaultsTest, AssociationsAreTheDesktopEntryOnes) {
  auto view = CreateAssociationView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CommandSyntax(), TCommandSyntax::DesktopExec);
}

}  // namespace
}  // namespace vantorel
