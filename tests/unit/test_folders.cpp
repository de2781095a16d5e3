// What the folder service promises on every system; each build runs it
// against its own (Linux here, Windows under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/folders.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;

TEST(MakePrivateFolder, TrueOnlyWhenAFolderIsThereAfterwards) {
  struct {
    const char* What;
    std::function<fs::path(const fs::path& root)> Prepare;
    bool Expected;
  } cases[] = {
      {"a new folder", [](const fs::path& root) { return root / "new"; }, true},
      {"a folder already there",
       [](const fs::path& root) {
         fs::create_directory(root / "old");
         return root / "old";
       },
       true},
      {"a file in the way",
       [](const fs::path& root) {
         std::ofstream(root / "file") << "x";
         return root / "file";
       },
       false},
      {"a missing parent", [](const fs::path& root) { return root / "missing" / "sub"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir temp;
    const fs::path path = c.Prepare(temp.Path());
    std::string reason;
    EXPECT_EQ(MakePrivateFolder(path, &reason), c.Expected);
    EXPECT_EQ(fs::is_directory(path), c.Expected);
    // A failure comes with the system's own words for it.
    EXPECT_EQ(reason.empty(), c.Expected) << reason;
    EXPECT_NE(reason, "system error");
  }
}

}  // namespace
}  // namespace vantorel
