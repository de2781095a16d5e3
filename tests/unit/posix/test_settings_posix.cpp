#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A log folder kept elsewhere through a symbolic link is as good as the
// folder itself; a link to nothing is no folder.
TEST(LogPathPosix, SymbolicLinkToAFolderCounts) {
  testfixture::TTempDir temp;
  const std::string root = temp.String();
  fs::create_directory(root + "/logs");
  fs::create_directory_symlink(root + "/logs", root + "/link");
  fs::create_directory_symlink(root + "/gone", root + "/dangling");
  EXPECT_TRUE(LogPathUsable(root + "/link/v.log"));
  EXPECT_FALSE(LogPathUsable(root + "/link"));
  EXPECT_FALSE(LogPathUsable(root + "/dangling/v.log"));
}

}  // namespace
}  // namespace vantorel
