// What the per-user registry promises on every system; each build runs it
// against its own (the settings file store here, the registry under Wine).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "envguard.h"
#include "platform/registry.h"
#include "tempdir.h"

namespace vantorel {
namespace {

using testfixture::TEnvGuard;
using testfixture::TTempDir;

TRegValue Text(TRegDataType type, const std::string& text) {
  return {type, {text.begin(), text.end()}};
}

TEST(UserRegistry, TypedValuesRoundTripAndGo) {
  // Linux keeps the keys in the config folder; Windows ignores this.
  TTempDir config;
  TEnvGuard configFolder("XDG_CONFIG_HOME", config.String());
  std::random_device random;
  const std::string path = "Software\\Tolvane\\VantorelContract" + std::to_string(random());
  const auto registry = CreateUserRegistry();

  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, path, false, false), nullptr)
      << "a missing key opens only when it may be made";
  auto key = registry->OpenKey(TRootKey::CurrentUser, path, true, false);
  ASSERT_NE(key, nullptr);

  struct {
    const char* Name;
    TRegValue Value;
  } values[] = {
      {"Text", Text(TRegDataType::String, "C:\\Tools\\vantorel.log")},
      {"Empty", Text(TRegDataType::String, "")},
      {"Expand", Text(TRegDataType::ExpandString, "%TEMP%\\v.log")},
      {"On", {TRegDataType::DWord, {1, 0, 0, 0}}},
      {"Big", {TRegDataType::DWord, {0xFF, 0xFF, 0xFF, 0xFF}}},
      {"Bytes", {TRegDataType::Binary, {0x00, 0x7F, 0x80, 0xFF}}},
      {"Wide", {TRegDataType::QWord, {1, 2, 3, 4, 5, 6, 7, 8}}},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.Name);
    EXPECT_TRUE(key->SetValue(v.Name, v.Value));
    EXPECT_EQ(key->QueryValue(v.Name), v.Value);
  }
  // Linux's store makes the key with its first value, Windows' at once.
  EXPECT_TRUE(registry->KeyExists(TRootKey::CurrentUser, path));
  // A second opening sees what the first stored.
  auto again = registry->OpenKey(TRootKey::CurrentUser, path, false, true);
  ASSERT_NE(again, nullptr);
  for (const auto& v : values) {
    SCOPED_TRACE(v.Name);
    EXPECT_EQ(again->QueryValue(v.Name), v.Value);
  }
  EXPECT_TRUE(key->DeleteValue("Text"));
  EXPECT_EQ(key->QueryValue("Text"), std::nullopt);
  EXPECT_FALSE(key->DeleteValue("Text")) << "nothing left to delete";
  EXPECT_EQ(key->QueryValue("Never"), std::nullopt);
  for (const auto& v : values) key->DeleteValue(v.Name);
}

}  // namespace
}  // namespace vantorel
