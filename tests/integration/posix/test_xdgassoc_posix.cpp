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
#include "xdg_tree.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TXdgTree;

// Windows keeps a user's choice for a file extension under this key. It ends in a backslash, so
// appending ".htm" completes the path.
const std::string UserKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// Makes a list file with one group and one text/html entry. The group name decides whether the ids
// are defaults, added, removed or cached associations. The ids go in unchanged, so a case can try
// blanks and trailing semicolons.
std::string DefaultsList(const std::string& group, const std::string& ids) {
  return "[" + group + "]\ntext/html=" + ids + "\n";
}

// Asks the same question three ways for every case: the database directly, GetExtAssociation, and
// the registry keys that the view imitates. The answers have to agree, so a change to the choice
// cannot pass in one of them alone.
TEST(XdgAssociationsTest, ChoiceTable) {
  struct TCase {
    const char* Name;
    // Path in the tree to the file's text. A map is walked in path order, so the order within a
    // row has no effect.
    std::map<std::string, std::string> Files;
    // User and System are the ids found at the two levels, empty for none. When both are filled,
    // as in the first case, Command is the user's program.
    std::string User, System, Command;
    // When this is false, Command is empty as well.
    bool Found;
  };
  const std::string defaults = "Default Applications";
  // To read a row, take "first installed entry of a list": the user's list says "gone.desktop;
  // sysbrowser.desktop;". The first id has no desktop file, the blank before the second is
  // dropped, and sysbrowser becomes the user default. System stays empty because no system file
  // names a default, and the command is the Exec line with its %U still in place.
  const std::vector<TCase> cases = {
      {"user default beats system default",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "userbrowser.desktop",
       "sysbrowser.desktop",
       "userbrowser %u",
       true},
      {"desktop's own list before the generic one",
       {{"home/config/kde-mimeapps.list", DefaultsList(defaults, "userbrowser.desktop;")},
        {"home/config/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "userbrowser.desktop",
       "",
       "userbrowser %u",
       true},
      {"first installed entry of a list",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "gone.desktop; sysbrowser.desktop;")}},
       "sysbrowser.desktop",
       "",
       "sysbrowser --new-window %U",
       true},
      {"user default not installed leaves the class",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "gone.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "sysbrowser --new-window %U",
       true},
      {"system list in the data folders",
       {{"sys2/applications/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "sysbrowser --new-window %U",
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
       "sysbrowser --new-window %U",
       true},
      {"added associations before the cache",
       {{"sys1/applications/mimeinfo.cache", DefaultsList("MIME Cache", "cachebrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList("Added Associations", "addedbrowser.desktop")}},
       "",
       "addedbrowser.desktop",
       "addedbrowser %u",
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
       "nested %u",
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
       "",
       "",
       "",
       false},
      {"a default without Exec gives way to the next",
       {{"home/config/mimeapps.list",
         DefaultsList(defaults, "noexec.desktop;userbrowser.desktop")}},
       "userbrowser.desktop",
       "",
       "userbrowser %u",
       true},
      {"a hidden or link default gives way to the system's",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "hiddenmask.desktop;link.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "noexec.desktop;sysbrowser.desktop")}},
       "",
       "sysbrowser.desktop",
       "sysbrowser --new-window %U",
       true},
      {"the parent type's default",
       {{"sys2/mime/subclasses", "text/html text/plain\n"},
        {"home/config/mimeapps.list", "[Default Applications]\ntext/plain=userbrowser.desktop\n"}},
       "userbrowser.desktop",
       "",
       "userbrowser %u",
       true},
      {"the type's own application before the parent's default",
       {{"sys2/mime/subclasses", "text/html text/plain\n"},
        {"home/config/mimeapps.list", "[Default Applications]\ntext/plain=userbrowser.desktop\n"},
        {"sys1/applications/mimeinfo.cache", DefaultsList("MIME Cache", "cachebrowser.desktop")}},
       "",
       "cachebrowser.desktop",
       "cachebrowser %u",
       true},
      {"a lower list cannot remove what a higher one added",
       {{"home/config/mimeapps.list", DefaultsList("Added Associations", "addedbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList("Removed Associations", "addedbrowser.desktop")}},
       "",
       "addedbrowser.desktop",
       "addedbrowser %u",
       true},
      {"a desktop-specific list adds nothing",
       {{"home/config/kde-mimeapps.list",
         DefaultsList("Added Associations", "addedbrowser.desktop")}},
       "",
       "",
       "",
       false},
      {"string escapes of the value",
       {{"etc/mimeapps.list", DefaultsList(defaults, "escaped.desktop")}},
       "",
       "escaped.desktop",
       "\"esc browser\" \"--x=a\\\\b\" %u",
       true},
      {"nothing chosen", {}, "", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new tree for each case, so files of one case cannot decide the next.
    TXdgTree tree;
    // The standard files come first, then the case's own, and the view is made last. The result
    // therefore does not depend on when the view reads the tree.
    tree.Standard();
    for (const auto& [file, text] : c.Files) tree.Write(file, text);
    TXdgAssociations view(tree.Paths(), tree.Env());
    // The two levels are asked separately, so a system default still has to be reported when the
    // user's default wins over it.
    EXPECT_EQ(view.Database().UserDefault("text/html"), c.User);
    EXPECT_EQ(view.Database().SystemDefault("text/html"), c.System);

    // Starts with a leftover text: where nothing is found, the lookup has to clear it to match the
    // empty Command.
    std::string command = "stale", icon;
    int32_t iconIndex = 0;
    EXPECT_EQ(GetExtAssociation(view, ".htm", command, icon, iconIndex), c.Found);
    EXPECT_EQ(command, c.Command);

    // The same answers through the registry paths.
    TRegistry user(view, TRootKey::CurrentUser);
    // The user's key exists only for a choice from the user's own level; a system default must not
    // show up here.
    EXPECT_EQ(user.KeyExists(UserKey + ".htm"), !c.User.empty());
    // A key that does not open is no failure at this point, since the check above has already
    // settled whether it should exist.
    if (user.OpenKeyReadOnly(UserKey + ".htm")) {
      EXPECT_EQ(user.ReadString("ProgID"), c.User);
    }
    TRegistry classes(view, TRootKey::ClassesRoot);
    // The path is given here without a leading backslash and below with one; both have to name the
    // same key.
    EXPECT_EQ(classes.KeyExists(".htm"), !c.System.empty());
    if (classes.OpenKeyReadOnly("\\.htm")) {
      // The empty value name reads the key's default value, where Windows keeps the class that an
      // extension belongs to.
      EXPECT_EQ(classes.ReadString(""), c.System);
    }
  }
}

// The lists rank as the desktop orders them: the user's config folder, then
// the administrator's, then the older list in the user's data folder, then
// the distribution's; within a folder the desktop's own list comes first.
// The legacy defaults.list files come after all of them.
TEST(XdgAssociationsTest, ListFilesRanked) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Files;
    std::string Command;
    bool UserRecord;  // the choice shows as the user's own
  };
  const std::string defaults = "Default Applications";
  // The two programs have different Exec lines, so the command alone tells which list won.
  const std::string user = "userbrowser %u", sys = "sysbrowser --new-window %U";
  // An example with three lists: etc names gone.desktop, which is not installed, so the list in
  // the user's data folder is next and gives userbrowser. The one in sys1 is not reached.
  // UserRecord is true because the winning list lies in a user folder, although a system list was
  // looked at before it.
  const std::vector<TCase> cases = {
      {"config home before config dirs",
       {{"home/config/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       user,
       true},
      {"config dirs before the data home list",
       {{"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")},
        {"home/share/applications/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")}},
       sys,
       false},
      {"config dirs before the data home desktop list",
       {{"etc/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")},
        {"home/share/applications/kde-mimeapps.list",
         DefaultsList(defaults, "userbrowser.desktop")}},
       sys,
       false},
      {"config dirs desktop list before their generic one",
       {{"etc/kde-mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")}},
       sys,
       false},
      {"data home list before the data dirs",
       {{"home/share/applications/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"sys1/applications/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       user,
       true},
      {"config dirs default not installed: the data home list next",
       {{"etc/mimeapps.list", DefaultsList(defaults, "gone.desktop")},
        {"home/share/applications/mimeapps.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"sys1/applications/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       user,
       true},
      {"a legacy defaults.list when no list names a default",
       {{"home/share/applications/defaults.list", DefaultsList(defaults, "userbrowser.desktop")}},
       user,
       true},
      {"a legacy defaults.list below every mimeapps.list",
       {{"sys1/applications/defaults.list", DefaultsList(defaults, "userbrowser.desktop")},
        {"sys2/applications/mimeapps.list", DefaultsList(defaults, "sysbrowser.desktop")}},
       sys,
       false},
      {"a legacy defaults.list adds no association",
       {{"home/share/applications/defaults.list",
         DefaultsList("Added Associations", "userbrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList("Added Associations", "addedbrowser.desktop")}},
       "addedbrowser %u",
       false},
      {"added associations in the same order",
       {{"home/share/applications/mimeapps.list",
         DefaultsList("Added Associations", "cachebrowser.desktop")},
        {"etc/mimeapps.list", DefaultsList("Added Associations", "addedbrowser.desktop")}},
       "addedbrowser %u",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXdgTree tree;
    tree.Standard();
    for (const auto& [file, text] : c.Files) tree.Write(file, text);
    TXdgAssociations view(tree.Paths(), tree.Env());
    std::string command, icon;
    int32_t iconIndex = 0;
    // Each row leads to some program, so a lookup that finds nothing is a failure throughout this
    // table.
    EXPECT_TRUE(GetExtAssociation(view, ".htm", command, icon, iconIndex));
    EXPECT_EQ(command, c.Command);
    TRegistry reg(view, TRootKey::CurrentUser);
    // It is the winning list that counts. Where etc outranks the list in the user's data folder,
    // the user's key must be missing even though that user list names an installed program.
    EXPECT_EQ(reg.KeyExists(UserKey + ".htm"), c.UserRecord);
  }
}

// Leaves out Standard(), so the tree has no MIME database and the type of .htm must come from the
// built-in table. The chain from extension to type to default to command still has to work end to
// end.
TEST(XdgAssociationsTest, BuiltInWebTypesWithoutMimeDatabase) {
  TXdgTree tree;
  // The program's path goes into the Exec line as Program returns it; the last check expects that
  // same path under bin, with the field code kept.
  tree.Write("home/share/applications/b.desktop",
             "[Desktop Entry]\nType=Application\nExec=" + tree.Program("b") + " %u\n");
  tree.Write("home/config/mimeapps.list", DefaultsList("Default Applications", "b.desktop"));
  TXdgAssociations view(tree.Paths(), tree.Env());
  EXPECT_EQ(view.Database().MimeTypeOf(".htm"), "text/html");
  EXPECT_EQ(view.Database().MimeTypeOf(".html"), "text/html");
  // Only the web extensions are built in. For another one the answer is an empty type.
  EXPECT_EQ(view.Database().MimeTypeOf(".txt"), "");
  std::string command, icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(view, ".htm", command, icon, iconIndex));
  EXPECT_EQ(command, (tree.Root / "bin/b").string() + " %u");
}

// A desktop id acts as a class key with the single branch shell\open\command below it, and each
// step on that branch is a key of its own.
TEST(XdgAssociationsTest, ClassKeysOfDesktopFiles) {
  TXdgTree tree;
  tree.Standard();
  TXdgAssociations view(tree.Paths(), tree.Env());
  struct TCase {
    std::string Path;
    bool Exists;
  };
  // The rows show the rules of the path: a leading backslash is optional, upper and lower case are
  // the same, and the id needs its .desktop ending. Other verbs and DefaultIcon do not exist.
  // Files that cannot be started, such as one without Exec or a hidden one, give no key, not even
  // for their lower branches. The root alone is no key either.
  const std::vector<TCase> cases = {
      {"sysbrowser.desktop", true},
      {"\\sysbrowser.desktop\\shell", true},
      {"\\sysbrowser.desktop\\Shell\\Open", true},
      {"\\sysbrowser.desktop\\shell\\open\\command", true},
      {"\\sysbrowser.desktop\\shell\\edit\\command", false},
      {"\\sysbrowser.desktop\\DefaultIcon", false},
      {"\\noexec.desktop", false},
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
    // KeyExists and OpenKey must agree for each path, so that a caller may test with one and read
    // with the other.
    EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, c.Path, false, true) != nullptr, c.Exists);
  }
}

// Nothing may be written through the view: it refuses to open a key for writing, and a key opened
// for reading refuses changes.
TEST(XdgAssociationsTest, ViewIsReadOnly) {
  TXdgTree tree;
  tree.Standard();
  TXdgAssociations view(tree.Paths(), tree.Env());
  const std::string key = "\\sysbrowser.desktop\\shell\\open\\command";
  // Marks the commands as Exec lines, whose markers are field codes such as the %U in the value
  // read below.
  EXPECT_EQ(view.CommandSyntax(), TCommandSyntax::DesktopExec);
  // Of the three flag pairs tried on this one existing key, only the last, false and true, opens
  // it. The path is the same in all three, so the refusals come from the flags.
  EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, key, false, false), nullptr);
  EXPECT_EQ(view.OpenKey(TRootKey::ClassesRoot, key, true, false), nullptr);
  auto open = view.OpenKey(TRootKey::ClassesRoot, key, false, true);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->SetValue("", {TRegDataType::String, {'x'}}));
  EXPECT_FALSE(open->DeleteValue(""));
  // Read after the refused set and delete, so it also shows that neither changed the value. The
  // comparison covers every byte, which means the data carries no terminating null.
  auto value = open->QueryValue("");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(std::string(value->Data.begin(), value->Data.end()), "sysbrowser --new-window %U");
}

}  // namespace
}  // namespace vantorel
