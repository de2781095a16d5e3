// The user's base folders from the environment, as the settings store and
// the association lookup both take them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/xdgdirs.h"

namespace vantorel {
namespace {

// Each test changes variables of the whole process. SetUp keeps their values and TearDown puts
// them back, even when a test stopped at a failed ASSERT.
class XdgHome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty text.
      Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : Saved) Set(name.c_str(), value ? value->c_str() : nullptr);
  }
  // A null value removes the variable.
  static void Set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST_F(XdgHome, FromTheEnvironment) {
  // A relative or empty XDG value is ignored in favour of HOME. Slashes are not doubled:
  // "/home/u/" gives "/home/u/.config" and "/" gives "/.config".
  struct {
    const char* Xdg;
    const char* Home;
    std::string Config, Data;
  } cases[] = {
      {"/xdg", "/home/u", "/xdg", "/xdg"},
      {"relative", "/home/u", "/home/u/.config", "/home/u/.local/share"},
      {"", "/home/u/", "/home/u/.config", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.config", "/home/u/.local/share"},
      {nullptr, "/", "/.config", "/.local/share"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Config);
    Set("XDG_CONFIG_HOME", c.Xdg);
    Set("XDG_DATA_HOME", c.Xdg);
    Set("HOME", c.Home);
    EXPECT_EQ(ConfigHome(), c.Config);
    EXPECT_EQ(DataHome(), c.Data);
  }
}

// Without a usable HOME the account's home folder is used.
TEST_F(XdgHome, AccountHomeStandsInForAMissingOrRelativeHome) {
  Set("XDG_CONFIG_HOME", nullptr);
  Set("XDG_DATA_HOME", nullptr);
  // The cast gives the list one element type; a bare nullptr beside the string literals would not
  // compile.
  for (const char* home : {static_cast<const char*>(nullptr), "relative", ""}) {
    SCOPED_TRACE(home ? home : "unset");
    Set("HOME", home);
    const std::string config = ConfigHome();
    ASSERT_FALSE(config.empty());
    EXPECT_EQ(config.front(), '/');
    EXPECT_THAT(config, ::testing::EndsWith("/.config"));
    const std::string data = DataHome();
    // "/.local/share" has 13 characters and "/.config" has 8. With these cut off, both folders
    // must have the same home.
    EXPECT_EQ(data.substr(0, data.size() - 13), config.substr(0, config.size() - 8));
    EXPECT_THAT(data, ::testing::EndsWith("/.local/share"));
  }
}

}  // namespace
}  // namespace vantorel
