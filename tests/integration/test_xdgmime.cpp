// The desktop's association data: MIME types from the globs and the folders
// named by the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/xdgmime.h"
#include "xdg_tree.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TXdgTree;

// The extension is looked up with its dot, so "htm" finds nothing although ".htm" does. No match
// gives an empty string, not an error.
TEST(XdgMimeTest, MimeTypeTable) {
  TXdgTree tree;
  tree.Standard();
  TXdgMimeDatabase database(tree.Paths());
  struct TCase {
    std::string Ext, Type;
  };
  const std::vector<TCase> cases = {
      {".htm", "text/html"},
      {".HTM", "text/html"},
      {".html", "text/html"},
      {".vtx", "text/x-weak"},
      {".VTX", "application/x-vantorel"},  // case-sensitive glob of greater weight
      {".none", ""},
      {"htm", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ext);
    EXPECT_EQ(database.MimeTypeOf(c.Ext), c.Type);
  }
}

TEST(XdgMimeTest, SystemMimeDatabaseKnowsWebPages) {
  if (!fs::exists("/usr/share/mime/globs2")) GTEST_SKIP() << "no shared MIME database installed";
  // The fields in order are data home, data folders, config home, config folders and desktops.
  // With all but the data folders empty, neither the environment nor the fixture tree plays a
  // part.
  TXdgMimeDatabase database({"", {"/usr/share"}, "", {}, {}});
  EXPECT_EQ(database.MimeTypeOf(".htm"), "text/html");
  EXPECT_EQ(database.MimeTypeOf(".html"), "text/html");
}

TEST(XdgMimeTest, PathsFromEnvironment) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Env;
    TXdgPaths Expected;
  };
  // In the "set" row, "/a:relative::/b" becomes {"/a", "/b"}: the relative entry and the empty one
  // between the two colons are dropped. "KDE:GNOME" comes out in lower case with its order kept.
  const std::vector<TCase> cases = {
      {"defaults",
       {{"HOME", "/h"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}}},
      {"set",
       {{"HOME", "/h"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_DATA_DIRS", "/a:relative::/b"},
        {"XDG_CONFIG_DIRS", "/e"},
        {"XDG_CURRENT_DESKTOP", "KDE:GNOME"}},
       {"/d", {"/a", "/b"}, "/c", {"/e"}, {"kde", "gnome"}}},
      {"home with a trailing slash",
       {{"HOME", "/h/"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}}},
      {"relative homes ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", "c"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}}},
  };
  const char* names[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                         "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
  // An empty optional means the variable was unset, which differs from set but empty. The values
  // are copied because getenv's pointers may not outlive the setenv calls below.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : names)
    saved[name] = getenv(name) ? std::optional<std::string>(getenv(name)) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing every name first keeps a previous row, or the caller's own environment, from
    // leaking in; the "defaults" row relies on everything but HOME being absent.
    for (const char* name : names) unsetenv(name);
    for (const auto& [name, value] : c.Env) setenv(name.c_str(), value.c_str(), 1);
    const TXdgPaths paths = XdgPathsFromEnvironment();
    // EXPECT rather than ASSERT, so that a mismatch still reaches the loop that restores the
    // environment.
    EXPECT_EQ(paths.DataHome, c.Expected.DataHome);
    EXPECT_EQ(paths.DataDirs, c.Expected.DataDirs);
    EXPECT_EQ(paths.ConfigHome, c.Expected.ConfigHome);
    EXPECT_EQ(paths.ConfigDirs, c.Expected.ConfigDirs);
    EXPECT_EQ(paths.Desktops, c.Expected.Desktops);
  }
  for (const auto& [name, value] : saved) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

}  // namespace
}  // namespace vantorel
