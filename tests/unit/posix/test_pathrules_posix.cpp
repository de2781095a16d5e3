#include <gtest/gtest.h>

#include <string>

#include "platform/base/pathrules.h"

namespace vantorel {
namespace {

TEST(PathRules, OnlySlashDelimitsAndRoots) {
  EXPECT_TRUE(IsPathDelimiter('/'));
  EXPECT_FALSE(IsPathDelimiter('\\'));
  EXPECT_FALSE(IsPathDelimiter(':'));
  EXPECT_EQ(PathDelimiter(), '/');
  EXPECT_EQ(PathListSeparator(), ':');

  const struct {
    std::string Path;
    bool Absolute;
  } cases[] = {
      {"/usr/bin", true}, {"/", true},      {"usr/bin", false},        {"./x", false},
      {"", false},        {"C:\\x", false}, {"\\\\srv\\share", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsAbsolutePath(c.Path), c.Absolute);
  }
}

}  // namespace
}  // namespace vantorel
