// The desktop's file associations read as registry keys, over XDG folder
// trees built in a temp folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "about/extensioninfo.h"
#include "platform/posix/xdgassoc.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Checks which program TXdgAssociations picks for a file extension, and that asking it directly,
// through GetExtAssociation and through TRegistry gives the same answer. Most tests fill a
// TXdgTree, hand its Paths() to a view and compare the view's answers with a table of expected
// ones. Files are written before the view is made. The user's choice appears under this key, as
// the ProgID of the extension appended to it, while the system's choice is the default value of
// the extension's key in ClassesRoot. The last test builds no tree: it swaps environment
// variables, which the whole process shares, and puts them back.
const std::string UserKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

class TXdgTree {
 public:
  // mkdtemp replaces the XXXXXX in place with a unique suffix, so the pattern must be a writable
  // string, and Root is taken from it only after the call.
  TXdgTree() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-xdg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
  }
  // The tests declare the tree ahead of the view, so the view is destroyed first and its folders
  // outlive it.
  ~TXdgTree() { fs::remove_all(Root); }

  // An output stream makes no folders, hence the parents come first. Writing to a path that
  // already exists replaces the file, so a case can override one from Standard().
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative, std::ios::binary) << text;
  }
  // Order matters in this aggregate: data home, data folders, config home, config folders,
  // desktops. The desktop name "kde" is what makes kde-mimeapps.list count in the choice table.
  TXdgPaths Paths() const {
    return {(Root / "home/share").string(),
            {(Root / "sys1").string(), (Root / "sys2").string()},
            (Root / "home/config").string(),
            {(Root / "etc").string()},
            {"kde"}};
  }
  // The desktop files and MIME globs every case starts from.
  void Standard() const {
    // The two vtx globs differ in case, weight and the cs flag. ".vtx" can't match the
    // case-sensitive *.VTX and gets text/x-weak; ".VTX" matches both, and weight 60 beats 40.
    Write("sys2/mime/globs2",
          "# weight:type:glob\n50:text/html:*.htm\n50:text/html:*.html\n"
          "60:application/x-vantorel:*.VTX:cs\n40:text/x-weak:*.vtx\n");
    // The decoys are deliberate: a comment, a translated Name and a second group with its own
    // Exec. A reader that ran on past [Desktop Entry] would return /other instead of the given
    // command.
    const auto app = [](const std::string& exec) {
      return "# a comment\n[Desktop Entry]\nType=Application\nName=B\nName[de]=B\nExec=" + exec +
             "\n\n[Desktop Action new]\nExec=/other\n";
    };
    Write("home/share/applications/userbrowser.desktop", app("/opt/user/browser %u"));
    Write("sys1/applications/sysbrowser.desktop", app("/opt/sys/browser --new-window %U"));
    Write("sys1/applications/cachebrowser.desktop", app("cachebrowser %u"));
    Write("sys1/applications/addedbrowser.desktop", app("/opt/added %u"));
    // A sub-folder becomes part of the id, joined by a hyphen: kde4/nested.desktop is listed as
    // kde4-nested.desktop.
    Write("sys1/applications/kde4/nested.desktop", app("/opt/nested %u"));
    // The same id exists in a system folder and in the user's. The user's copy says Hidden=true
    // and must mask the system's working one, not fall through to it.
    Write("sys1/applications/hiddenmask.desktop", app("/opt/masked %u"));
    Write("home/share/applications/hiddenmask.desktop",
          "[Desktop Entry]\nType=Application\nHidden=true\nExec=/opt/masked %u\n");
    // The Exec line is usable, but the line after it is neither key nor group, and that is enough
    // for the whole file to be refused.
    Write("sys1/applications/broken.desktop", "[Desktop Entry]\nExec=/opt/broken %u\nnot a key\n");
    // Here the key stands before any group header, so it belongs to no desktop entry.
    Write("sys1/applications/nogroup.desktop", "Exec=/opt/nogroup %u\n");
    Write("sys1/applications/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://x\n");
    // Unlike the broken files, this one still counts as installed: it can be chosen and has a
    // class key, but yields an empty command.
    Write("sys1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
    // On disk the value holds \s and four backslashes. Undoing the string escapes gives a space
    // and two backslashes; the quotes and the remaining pair stay in the command. The spaces
    // around the equals sign must be dropped too.
    Write("sys1/applications/escaped.desktop",
          "[Desktop Entry]\nExec = \"/opt/esc\\sbrowser\" \"--x=a\\\\\\\\b\" %u\n");
    // Bait for the climbing id. With hyphens read as slashes,
    // ..-..-sys2-applications-secret.desktop taken from sys1/applications would land exactly on
    // this file.
    Write("sys2/applications/secret.desktop", app("/opt/secret %u"));
  }

  fs::path Root;
};

// The ids may be one name or a list split by semicolons. The same shape serves mimeapps.list and
// mimeinfo.cache, which differ here in the group name.
std::string DefaultsList(const std::string& group, const std::string& ids) {
  return "[" + group + "]\ntext/html=" + ids + "\n";
}

TEST(XdgAssociationsTest, ChoiceTable) {
  // Files are laid over the standard tree. An empty User or System means that side offers no
  // choice and its key must not exist; Command comes from User when there is one, otherwise from
  // System.
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Files;
    std::string User, System, Command;
    bool Found;
  };
  const std::string defaults = "Default Applications";
  // In "first installed entry", gone.desktop has no file, so the search moves on to
  // sysbrowser.desktop, whose leading space is trimmed. When the user's list names nothing
  // installed, User stays empty and the system's choice supplies the command.
  const std::vector<TCase> cases = {
      {"user default beats system default",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "userbrowser.desktop",
       "sysbrowser.desktop",
       "/opt/user/browser %u",
       true},
      {"desktop's own list before the generic one",
       {{"home/config/kde-mimeapps.list", DefaultsList(defaults, "userbrowser.desktop;")},
        {"home/config/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "userbrowser.desktop",
       "",
       "/opt/user/browser %u",
       true},
      {"first installed entry of a list",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "gone.desktop; sysbrowser.desktop;")}},
       "sysbrowser.desktop",
       "",
       "/opt/sys/browser --new-window %U",
       true},
      {"user default not installed leaves the class",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "gone.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "/opt/sys/browser --new-window %U",
       true},
      {"system list in the data folders",
       {{"sys2/applications/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "/opt/sys/browser --new-window %U",
       true},
      {"mimeinfo.cache fallback skips broken files",
       {{"sys1/applications/mimeinfo.cache",
         DefaultsList("MIME Cache", "broken.desktop;nogroup.desktop;cachebrowser.desktop;")}},
       "",
       "cachebrowser.desktop",
       "cachebrowser %u",
       true},
      {"removed associations are not offered",
       {{"sys1/applications/mimeinfo.cache",
         DefaultsList("MIME Cache", "cachebrowser.desktop;sysbrowser.desktop;")},
        {"home/config/mimeapps.list",
         DefaultsList("Removed Associations", "cachebrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "/opt/sys/browser --new-window %U",
       true},
      {"added associations before the cache",
       {{"sys1/applications/mimeinfo.cache", DefaultsList("MIME Cache", "cachebrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList("Added Associations", "addedbrowser.desktop")}},
       "",
       "addedbrowser.desktop",
       "/opt/added %u",
       true},
      {"hidden user copy hides the system's file",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "hiddenmask.desktop")}},
       "",
       "",
       "",
       false},
      {"id with a sub-folder",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "kde4-nested.desktop")}},
       "kde4-nested.desktop",
       "",
       "/opt/nested %u",
       true},
      {"id climbing out of the folder",
       {{"home/config/mimeapps.list",
         DefaultsList(defaults, "..-..-sys2-applications-secret.desktop")}},
       "",
       "",
       "",
       false},
      {"a link is no program",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "link.desktop")}},
       "",
       "",
       "",
       false},
      {"desktop file without Exec",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "noexec.desktop")}},
       "noexec.desktop",
       "",
       "",
       true},
      {"string escapes of the value",
       {{"etc/mimeapps.list", DefaultsList(defaults, "escaped.desktop")}},
       "",
       "escaped.desktop",
       "\"/opt/esc browser\" \"--x=a\\\\b\" %u",
       true},
      {"nothing chosen", {}, "", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new tree for every case keeps one case's lists from deciding the next.
    TXdgTree tree;
    tree.Standard();
    for (const auto& [file, text] : c.Files) tree.Write(file, text);
    TXdgAssociations view(tree.Paths());
    EXPECT_EQ(view.UserDefault("text/html"), c.User);
    EXPECT_EQ(view.SystemDefault("text/html"), c.System);

    // The stale text proves that a failed lookup clears the command: the cases with Found false
    // expect an empty string.
    std::string command = "stale", icon;
    int32_t iconIndex = 0;
    EXPECT_EQ(GetExtAssociation(view, ".htm", command, icon, iconIndex), c.Found);
    EXPECT_EQ(command, c.Command);

    // The same answers through the registry paths.
    TRegistry user(view, TRootKey::CurrentUser);
    EXPECT_EQ(user.KeyExists(UserKey + ".htm"), !c.User.empty());
    if (user.OpenKeyReadOnly(UserKey + ".htm")) {
      EXPECT_EQ(user.ReadString("ProgID"), c.User);
    }
    TRegistry classes(view, TRootKey::ClassesRoot);
    // The extension is asked for without a leading backslash here and with one below; both forms
    // must reach the same key.
    EXPECT_EQ(classes.KeyExists(".htm"), !c.System.empty());
    if (classes.OpenKeyReadOnly("\\.htm")) {
      EXPECT_EQ(classes.ReadString(""), c.System);
    }
  }
}

TEST(XdgAssociationsTest, MimeTypeTable) {
  TXdgTree tree;
  tree.Standard();
  TXdgAssociations view(tree.Paths());
  struct TCase {
    std::string Ext, Type;
  };
  // ".HTM" still matches *.htm because that glob lacks the cs flag. An extension without its dot,
  // or an empty one, has no type.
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
    EXPECT_EQ(view.MimeTypeOf(c.Ext), c.Type);
  }
}

// No globs2 is written, so the answers for .htm and .html can't come from a database. The empty
// answer for .txt shows that the fallback does not cover every extension.
TEST(XdgAssociationsTest, BuiltInWebTypesWithoutMimeDatabase) {
  TXdgTree tree;
  tree.Write("home/share/applications/b.desktop", "[Desktop Entry]\nExec=/opt/b %u\n");
  tree.Write("home/config/mimeapps.list", DefaultsList("Default Applications", "b.desktop"));
  TXdgAssociations view(tree.Paths());
  EXPECT_EQ(view.MimeTypeOf(".htm"), "text/html");
  EXPECT_EQ(view.MimeTypeOf(".html"), "text/html");
  EXPECT_EQ(view.MimeTypeOf(".txt"), "");
  std::string command, icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(view, ".htm", command, icon, iconIndex));
  EXPECT_EQ(command, "/opt/b %u");
}

TEST(XdgAssociationsTest, SystemMimeDatabaseKnowsWebPages) {
  if (!fs::exists("/usr/share/mime/globs2")) GTEST_SKIP() << "no shared MIME database installed";
  // This view reads the machine's real database, with both home folders left empty and no config
  // folders, so no user setting takes part.
  TXdgAssociations view({"", {"/usr/share"}, "", {}, {}});
  EXPECT_EQ(view.MimeTypeOf(".htm"), "text/html");
  EXPECT_EQ(view.MimeTypeOf(".html"), "text/html");
}

TEST(XdgAssociationsTest, ClassKeysOfDesktopFiles) {
  TXdgTree tree;
  tree.Standard();
  TXdgAssociations view(tree.Paths());
  struct TCase {
    std::string Path;
    bool Exists;
  };
  // Sub-keys ignore case, and the shell\open\command chain exists only where there is an Exec:
  // noexec.desktop has its top key but no shell\open. Refused, hidden or absent files have no key
  // at all, nor does the root itself.
  const std::vector<TCase> cases = {
      {"sysbrowser.desktop", true},
      {"\\sysbrowser.desktop\\shell", true},
      {"\\sysbrowser.desktop\\Shell\\Open", true},
      {"\\sysbrowser.desktop\\shell\\open\\command", true},
      {"\\sysbrowser.desktop\\shell\\edit\\command", false},
      {"\\sysbrowser.desktop\\DefaultIcon", false},
      {"\\noexec.desktop", true},
      {"\\noexec.desktop\\shell\\open", false},
      {"\\broken.desktop", false},
      {"\\hiddenmask.desktop", false},
      {"\\gone.desktop", false},
      {"\\sysbrowser", false},
      {"\\Applications\\sysbrowser.desktop", false},
      {"\\", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(view.KeyExists(TRootKey::ClassesRoot, c.Path), c.Exists);
    EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, c.Path, false, true) != nullptr, c.Exists);
  }
}

TEST(XdgAssociationsTest, ViewIsReadOnly) {
  TXdgTree tree;
  tree.Standard();
  TXdgAssociations view(tree.Paths());
  const std::string key = "\\sysbrowser.desktop\\shell\\open\\command";
  // The last two arguments are "may create" and "read-only". Asking for write access fails even
  // for a key that exists, with or without leave to create it.
  EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, key, false, false), nullptr);
  EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, key, true, false), nullptr);
  auto open = view.OpenKey(TRootKey::ClassesRoot, key, false, true);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->SetValue("", {TRegDataType::String, {'x'}}));
  EXPECT_FALSE(open->DeleteValue(""));
  // Reading after the refused write and delete shows the value unchanged. The data is compared
  // whole, so it must carry no terminating zero.
  auto value = open->QueryValue("");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(std::string(value->Data.begin(), value->Data.end()),
            "/opt/sys/browser --new-window %U");
}

TEST(XdgAssociationsTest, PathsFromEnvironment) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Env;
    TXdgPaths Expected;
  };
  // Relative and empty entries are dropped, so "/a:relative::/b" leaves /a and /b, and a relative
  // home falls back to the default under HOME. Desktop names keep their order but turn to lower
  // case.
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
      {"relative homes ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", "c"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}}},
  };
  // Any variable a case sets must be listed here, or it would leak into later cases and never be
  // restored.
  const char* names[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                         "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
  // Values are copied, since setenv and unsetenv may invalidate what getenv returned. The optional
  // tells an unset variable from an empty one.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : names)
    saved[name] = getenv(name) ? std::optional<std::string>(getenv(name)) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing first keeps the machine's own settings out of cases that leave a variable unset.
    for (const char* name : names) unsetenv(name);
    for (const auto& [name, value] : c.Env) setenv(name.c_str(), value.c_str(), 1);
    const TXdgPaths paths = XdgPathsFromEnvironment();
    EXPECT_EQ(paths.DataHome, c.Expected.DataHome);
    EXPECT_EQ(paths.DataDirs, c.Expected.DataDirs);
    EXPECT_EQ(paths.ConfigHome, c.Expected.ConfigHome);
    EXPECT_EQ(paths.ConfigDirs, c.Expected.ConfigDirs);
    EXPECT_EQ(paths.Desktops, c.Expected.Desktops);
  }
  // The checks above are EXPECT, not ASSERT, so a mismatch doesn't return early and skip this
  // restoring.
  for (const auto& [name, value] : saved) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

}  // namespace
}  // namespace vantorel
