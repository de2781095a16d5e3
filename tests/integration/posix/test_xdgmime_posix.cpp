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

// Checks lookups of MIME types, default applications, associations and parent types against
// expected answers, many of them held in tables of cases. The usual path is to write files into a
// TXdgTree, hand its Paths(), and its Env() where programs matter, to a TXdgMimeDatabase, and
// query that. The files are written before the database is constructed. Tests whose cases need
// different files build a new tree for each case, so no case sees another's files. Two tests leave
// the tree: one reads the MIME data under /usr/share, the other changes the process environment
// and puts it back.
TEST(XdgMimeTest, MimeTypeTable) {
  TXdgTree tree;
  tree.Standard();
  TXdgMimeDatabase database(tree.Paths());
  struct TCase {
    std::string Ext, Type;
  };
  // The key includes its leading dot, so "htm" and the empty string yield no type. Case counts
  // only where a glob asks for it: ".HTM" still finds text/html, while ".vtx" and ".VTX" get
  // different types.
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
  // GTEST_SKIP returns from the test, so a machine without the file reports a skip, not a failure.
  if (!fs::exists("/usr/share/mime/globs2")) GTEST_SKIP() << "no shared MIME database installed";
  // The values follow the member order of TXdgPaths: DataHome, DataDirs, ConfigHome, ConfigDirs,
  // Desktops, MessagesLocale. Only the data folders are filled here.
  TXdgMimeDatabase database({"", {"/usr/share"}, "", {}, {}, ""});
  EXPECT_EQ(database.MimeTypeOf(".htm"), "text/html");
  EXPECT_EQ(database.MimeTypeOf(".html"), "text/html");
}

TEST(XdgMimeTest, PathsFromEnvironment) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Env;
    TXdgPaths Expected;
  };
  // In "set", "/a:relative::/b" becomes {"/a", "/b"}: the relative and the empty entry are
  // dropped. "KDE:GNOME" is split and lowercased. The locale comes from LC_ALL, then LC_MESSAGES,
  // then LANG, and keeps its ".UTF-8" suffix. A home of "/h/" must not leave a double slash in the
  // folders built from it.
  const std::vector<TCase> cases = {
      {"defaults",
       {{"HOME", "/h"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}, ""}},
      {"set",
       {{"HOME", "/h"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_DATA_DIRS", "/a:relative::/b"},
        {"XDG_CONFIG_DIRS", "/e"},
        {"XDG_CURRENT_DESKTOP", "KDE:GNOME"},
        {"LC_MESSAGES", "de_DE.UTF-8"},
        {"LANG", "fr_FR.UTF-8"}},
       {"/d", {"/a", "/b"}, "/c", {"/e"}, {"kde", "gnome"}, "de_DE.UTF-8"}},
      {"every locale variable first",
       {{"HOME", "/h"}, {"LC_ALL", "pt_BR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}},
       {"/h/.local/share",
        {"/usr/local/share", "/usr/share"},
        "/h/.config",
        {"/etc/xdg"},
        {},
        "pt_BR"}},
      {"LANG last",
       {{"HOME", "/h"}, {"LANG", "fr_FR"}},
       {"/h/.local/share",
        {"/usr/local/share", "/usr/share"},
        "/h/.config",
        {"/etc/xdg"},
        {},
        "fr_FR"}},
      {"home with a trailing slash",
       {{"HOME", "/h/"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}, ""}},
      {"relative homes ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", "c"}},
       {"/h/.local/share", {"/usr/local/share", "/usr/share"}, "/h/.config", {"/etc/xdg"}, {}, ""}},
  };
  // A variable that a case sets must be listed here too, or it is neither cleared between cases
  // nor restored at the end.
  const char* names[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                         "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP",
                         "LC_ALL",        "LC_MESSAGES",     "LANG"};
  // nullopt records a variable that was not set, which differs from one set to an empty string.
  // The values are copied into strings because a pointer from getenv may not survive the setenv
  // and unsetenv calls below.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : names)
    saved[name] = getenv(name) ? std::optional<std::string>(getenv(name)) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing all the names first keeps the machine's own settings and the previous case's values
    // out of this one; "defaults" sets HOME alone and relies on it.
    for (const char* name : names) unsetenv(name);
    for (const auto& [name, value] : c.Env) setenv(name.c_str(), value.c_str(), 1);
    const TXdgPaths paths = XdgPathsFromEnvironment();
    // These are EXPECTs, which let the test run on after a failure. An ASSERT would return at once
    // and skip the restoring loop, leaving changed variables to later tests in the process.
    EXPECT_EQ(paths.DataHome, c.Expected.DataHome);
    EXPECT_EQ(paths.DataDirs, c.Expected.DataDirs);
    EXPECT_EQ(paths.ConfigHome, c.Expected.ConfigHome);
    EXPECT_EQ(paths.ConfigDirs, c.Expected.ConfigDirs);
    EXPECT_EQ(paths.Desktops, c.Expected.Desktops);
    EXPECT_EQ(paths.MessagesLocale, c.Expected.MessagesLocale);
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

namespace vantorel {
namespace {

// A desktop file of a program that is installed, declaring types.
std::string AppFile(const std::string& types = "", const std::string& extra = "") {
  // The MimeType line appears only when types are given. The extra text must be whole lines ending
  // in a newline, and it lands in the [Desktop Entry] group. Exec names "prog", so a test needs
  // tree.Program("prog") for the entry to count as usable.
  return "[Desktop Entry]\nType=Application\nName=A\nExec=prog %u\n" +
         (types.empty() ? "" : "MimeType=" + types + "\n") + extra;
}

// The result ends in a newline, so groups can be joined with +, and a further "type=ids" line
// appended to it still belongs to the same group. Several ids are separated by semicolons.
std::string Group(const std::string& group, const std::string& type, const std::string& ids) {
  return "[" + group + "]\n" + type + "=" + ids + "\n";
}

TEST(XdgMimeTest, UnusableDefaultGivesWayToTheNext) {
  struct TCase {
    const char* Name;
    std::string First;  // the first default's desktop file
    bool Usable;
  };
  // Each case changes only the first default; the second is a plain usable file. An entry is
  // passed over when its type, command, TryExec or terminal rules it out, and also when one
  // malformed line spoils the file.
  const std::vector<TCase> cases = {
      {"usable", AppFile(), true},
      {"no Exec", "[Desktop Entry]\nType=Application\nName=A\n", false},
      {"empty Exec", "[Desktop Entry]\nType=Application\nExec=\n", false},
      {"no Type", "[Desktop Entry]\nName=A\nExec=prog %u\n", false},
      {"a link", "[Desktop Entry]\nType=Link\nURL=http://x/\nExec=prog %u\n", false},
      {"hidden", AppFile("", "Hidden=true\n"), false},
      {"not hidden", AppFile("", "Hidden=false\n"), true},
      {"TryExec installed", AppFile("", "TryExec=prog\n"), true},
      {"TryExec missing", AppFile("", "TryExec=no-such-prog\n"), false},
      {"TryExec not executable", AppFile("", "TryExec=plainfile\n"), false},
      {"TryExec full path missing", AppFile("", "TryExec=/no/such/prog\n"), false},
      {"program not installed", "[Desktop Entry]\nType=Application\nExec=no-such-prog %u\n", false},
      {"program not executable", "[Desktop Entry]\nType=Application\nExec=plainfile %u\n", false},
      {"program full path missing", "[Desktop Entry]\nType=Application\nExec=/no/such %u\n", false},
      {"not a key file", "[Desktop Entry]\nType=Application\nExec=prog %u\nnot a key\n", false},
      // Chosen, so that starting it says what is wrong with it.
      {"Exec breaking the rules", "[Desktop Entry]\nType=Application\nExec=prog >x %u\n", true},
      // The tree's PATH holds no terminal emulator.
      {"a terminal program without a terminal", AppFile("", "Terminal=true\n"), false},
      {"not a terminal program", AppFile("", "Terminal=false\n"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXdgTree tree;
    tree.Program("prog");
    // The file exists but is not executable, which separates the "not executable" cases from those
    // naming a program that is missing altogether.
    tree.Program("plainfile", false);
    tree.Write("sys1/applications/first.desktop", c.First);
    tree.Write("sys1/applications/second.desktop", AppFile());
    tree.Write("home/config/mimeapps.list",
               Group("Default Applications", "text/html", "first.desktop;second.desktop"));
    TXdgMimeDatabase database(tree.Paths(), tree.Env());
    const auto choice = database.DefaultApplication("text/html");
    // Dereferencing an empty optional below would be undefined, so this stops the test first.
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Id, c.Usable ? "first.desktop" : "second.desktop");
    // Still true when the second entry is chosen, since both ids come from the list in the user's
    // own config folder.
    EXPECT_TRUE(choice->User);
    // Asking for the application by id must apply the same test of usability as choosing a default
    // does.
    EXPECT_EQ(database.Application("first.desktop").has_value(), c.Usable);
  }
}

TEST(XdgMimeTest, TerminalProgramRunsInTheSystemsTerminal) {
  TXdgTree tree;
  tree.Program("prog");
  const std::string terminal = tree.Program("x-terminal-emulator");
  tree.Write("sys1/applications/t.desktop", AppFile("", "Terminal=true\n"));
  tree.Write("sys1/applications/p.desktop", AppFile());
  TXdgMimeDatabase database(tree.Paths(), tree.Env());
  const auto app = database.Application("t.desktop");
  ASSERT_TRUE(app.has_value());
  // The command that opens the terminal is the path Program() returned followed by "-e". For an
  // entry without Terminal=true the list stays empty, as checked below.
  EXPECT_EQ(app->Facts.Terminal, (std::vector<std::string>{terminal, "-e"}));
  const auto plain = database.Application("p.desktop");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->Facts.Terminal.empty());
}

TEST(XdgMimeTest, AddedAndRemovedAssociations) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Files;
    std::vector<std::string> Expected;
  };
  const std::string html = "text/html";
  const auto added = [&](const std::string& ids) { return Group("Added Associations", html, ids); };
  const auto removed = [&](const std::string& ids) {
    return Group("Removed Associations", html, ids);
  };
  // The lists rank home/config above etc, and the application folders rank home/share, sys1, sys2.
  // For example, the user removes a.desktop while etc adds "a.desktop;b.desktop": the higher
  // removal stands and only b.desktop remains. In the cache case x.desktop comes first from the
  // user's folder, then y.desktop and d.desktop in the cache's order, though y.desktop's own file
  // declares no type.
  const std::vector<TCase> cases = {
      {"a lower list cannot remove what a higher one added",
       {{"home/config/mimeapps.list", added("a.desktop")},
        {"etc/mimeapps.list", removed("a.desktop")}},
       {"a.desktop"}},
      {"a higher removal keeps a lower addition out",
       {{"home/config/mimeapps.list", removed("a.desktop")},
        {"etc/mimeapps.list", added("a.desktop;b.desktop")}},
       {"b.desktop"}},
      {"a removal undoes a desktop file's own declaration",
       {{"home/config/mimeapps.list", removed("d.desktop")},
        {"sys1/applications/d.desktop", AppFile(html)},
        {"sys1/applications/e.desktop", AppFile(html)}},
       {"e.desktop"}},
      {"desktop-specific lists neither add nor remove",
       {{"home/config/kde-mimeapps.list", added("a.desktop") + removed("d.desktop")},
        {"sys1/applications/d.desktop", AppFile(html)}},
       {"d.desktop"}},
      {"an addition does not reach a copy in a more important folder",
       {{"sys1/applications/mimeapps.list", added("u.desktop;s.desktop")},
        {"home/share/applications/u.desktop", AppFile()},
        {"sys2/applications/s.desktop", AppFile()}},
       {"s.desktop"}},
      {"an addition reaches a file in its own folder",
       {{"sys1/applications/mimeapps.list", added("a.desktop")}},
       {"a.desktop"}},
      {"a removal does not reach a copy in a more important folder",
       {{"sys1/applications/mimeapps.list", removed("u.desktop")},
        {"home/share/applications/u.desktop", AppFile(html)}},
       {"u.desktop"}},
      {"the user's older list reaches the distribution's files",
       {{"home/share/applications/mimeapps.list", removed("d.desktop") + added("a.desktop")},
        {"sys1/applications/d.desktop", AppFile(html)}},
       {"a.desktop"}},
      {"declared types folder by folder, the cache standing for its folder",
       {{"home/share/applications/x.desktop", AppFile("text/plain;" + html + ";")},
        {"sys1/applications/mimeinfo.cache", "[MIME Cache]\n" + html + "=y.desktop;d.desktop;\n"},
        {"sys1/applications/y.desktop", AppFile()},
        {"sys1/applications/d.desktop", AppFile(html)}},
       {"x.desktop", "y.desktop", "d.desktop"}},
      {"a folder's cache does not speak for a file a more important copy hides",
       {{"sys1/applications/mimeinfo.cache", "[MIME Cache]\n" + html + "=u.desktop;\n"},
        {"home/share/applications/u.desktop", AppFile("text/plain")},
        {"sys1/applications/u.desktop", AppFile(html)}},
       {}},
      {"a folder's additions before its declared types",
       {{"sys1/applications/mimeapps.list", added("b.desktop")},
        {"sys1/applications/d.desktop", AppFile(html)}},
       {"b.desktop", "d.desktop"}},
      {"declared in a sub-folder",
       {{"sys1/applications/kde4/k.desktop", AppFile(html)}},
       {"kde4-k.desktop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXdgTree tree;
    tree.Program("prog");
    // These two exist in every case so that lists can name them. They declare no types, so they
    // show up in a result only when a list adds them.
    for (const char* id : {"a", "b"})
      tree.Write(std::string("sys1/applications/") + id + ".desktop", AppFile());
    for (const auto& [file, text] : c.Files) tree.Write(file, text);
    TXdgMimeDatabase database(tree.Paths(), tree.Env());
    EXPECT_EQ(database.Associations(html), c.Expected);
    // No case has a "Default Applications" group, so the default has to come from the first
    // association, or be absent when there is none.
    const auto choice = database.DefaultApplication(html);
    EXPECT_EQ(choice ? choice->Id : "", c.Expected.empty() ? "" : c.Expected[0]);
  }
}

TEST(XdgMimeTest, ParentTypes) {
  // Each line reads "type parent", which gives the chain text/html, text/plain,
  // application/octet-stream.
  const std::string subclasses =
      "text/html text/plain\napplication/xhtml+xml application/xml\n"
      "text/plain application/octet-stream\n";
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Files;
    std::string Chosen;
    bool User;
  };
  // The search finishes with one type before it moves to its parent: that type's defaults, then
  // the applications declaring it. So h.desktop, declaring text/html, wins over the user's default
  // for text/plain. User is true only where the winner came from the user's own list; the default
  // in etc and the declared types give false.
  const std::vector<TCase> cases = {
      {"the parent's default when the type has none",
       {{"home/config/mimeapps.list", Group("Default Applications", "text/plain", "p.desktop")}},
       "p.desktop",
       true},
      {"the grandparent's default next",
       {{"etc/mimeapps.list",
         Group("Default Applications", "application/octet-stream", "o.desktop")}},
       "o.desktop",
       false},
      {"an application for the type itself beats a parent's default",
       {{"home/config/mimeapps.list", Group("Default Applications", "text/plain", "p.desktop")},
        {"sys1/applications/h.desktop", AppFile("text/html")}},
       "h.desktop",
       false},
      {"the type's unusable default gives way to the parent's",
       {{"home/config/mimeapps.list",
         Group("Default Applications", "text/html", "gone.desktop") + "text/plain=p.desktop\n"}},
       "p.desktop",
       true},
      {"a parent named in the user's own subclass data",
       {{"home/share/mime/subclasses", "text/html text/x-mine\n"},
        {"sys1/applications/m.desktop", AppFile("text/x-mine")}},
       "m.desktop",
       false},
      {"no application for any of them", {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXdgTree tree;
    tree.Program("prog");
    tree.Write("sys2/mime/subclasses", subclasses);
    for (const char* id : {"p", "o"})
      tree.Write(std::string("sys1/applications/") + id + ".desktop", AppFile());
    for (const auto& [file, text] : c.Files) tree.Write(file, text);
    TXdgMimeDatabase database(tree.Paths(), tree.Env());
    const auto choice = database.DefaultApplication("text/html");
    EXPECT_EQ(choice ? choice->Id : "", c.Chosen);
    if (choice) {
      EXPECT_EQ(choice->User, c.User);
    }
    // With h.desktop chosen this must be empty, even though the user has a default for text/plain.
    // With "gone.desktop" unusable it gives the parent's p.desktop.
    EXPECT_EQ(database.UserDefault("text/html"), c.User ? c.Chosen : "");
  }
}

TEST(XdgMimeTest, TypeAndParentsBreadthFirst) {
  TXdgTree tree;
  // The parents form a diamond and a loop: d/w is reached through both b/y and c/z, and leads back
  // to a/x. Each type may be listed once only, and the walk has to end.
  tree.Write("sys2/mime/subclasses", "a/x b/y\na/x c/z\nb/y d/w\nc/z d/w\nd/w a/x\n");
  tree.Write("home/share/mime/subclasses", "a/x e/v\n");
  TXdgMimeDatabase database(tree.Paths());
  // The user's e/v precedes the system's b/y and c/z, and d/w follows one level further down. A
  // type without parents yields just itself, an empty one nothing.
  EXPECT_EQ(database.TypeAndParents("a/x"),
            (std::vector<std::string>{"a/x", "e/v", "b/y", "c/z", "d/w"}));
  EXPECT_EQ(database.TypeAndParents("q/q"), std::vector<std::string>{"q/q"});
  EXPECT_TRUE(database.TypeAndParents("").empty());
}

// Links can make one folder reachable under ever longer names, and every '-'
// of an id may stand for a folder: "a -> ." and "a-a -> ." once made a
// lookup of "a-a-...-x.desktop" branch at every dash. The look-ups it makes
// are counted, so the bound holds however fast the machine.
TEST(XdgMimeTest, DesktopFileLookupStaysPolynomialThroughFolderLinks) {
  TXdgTree tree;
  const fs::path folder = tree.Root / "sys1/applications";
  tree.Write("sys1/applications/x.desktop", "[Desktop Entry]\n");
  tree.Write("sys1/applications/kde4/n.desktop", "[Desktop Entry]\n");
  // Both links lead back to their own folder, so "a-a-" can be read as "a/a/" or as "a-a/", and
  // the number of readings multiplies with each repeat.
  fs::create_directory_symlink(".", folder / "a");
  fs::create_directory_symlink(".", folder / "a-a");
  const auto repeat = [](int k, const std::string& last) {
    std::string id;
    for (int i = 0; i < k; ++i) id += "a-";
    return id + last;
  };
  struct TCase {
    const char* Name;
    std::string Id;
    std::optional<fs::path> Found;  // the file it is, whatever the path's name
    // An upper limit, not an exact count. Sixteen repeats allow 17 * 18 = 306 and sixty allow 61 *
    // 62 = 3782, both below 4096. A thousand would need about a million, so that id is expected to
    // give up although x.desktop is reachable through the links.
    std::size_t MaxProbes;
  };
  // One look-up for the folder, then one for each position in the id and
  // one for each dash after it: at most (k + 1) * (k + 2) for k repeats. A
  // longer id gives up within the budget.
  const std::vector<TCase> cases = {
      {"a plain id", "x.desktop", folder / "x.desktop", 2},
      {"an id from a sub-folder", "kde4-n.desktop", folder / "kde4/n.desktop", 4},
      {"an id outside the folder", "..-x.desktop", std::nullopt, 2},
      {"an unsafe id", "../x.desktop", std::nullopt, 0},
      {"sixteen repeats, no such file", repeat(16, "gone.desktop"), std::nullopt, 17 * 18},
      {"sixteen repeats, found through the links", repeat(16, "x.desktop"), folder / "x.desktop",
       17 * 18},
      {"sixty repeats, no such file", repeat(60, "gone.desktop"), std::nullopt, 61 * 62},
      {"a thousand repeats", repeat(1000, "x.desktop"), std::nullopt, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t probes = 0;
    const auto found = FindDesktopFile(folder, c.Id, &probes);
    ASSERT_EQ(found.has_value(), c.Found.has_value());
    if (found) {
      // The path found may run through the links, so the comparison is by the file itself and not
      // by the text of the path.
      EXPECT_TRUE(fs::equivalent(*found, *c.Found)) << *found;
    }
    EXPECT_LE(probes, c.MaxProbes);
  }
}

TEST(XdgMimeTest, FactsBesideTheExecLine) {
  TXdgTree tree;
  tree.Program("prog");
  const std::string file = "sys1/applications/f.desktop";
  // The doubled backslash puts "\s" into the file, the key file escape for a space, hence "Fran
  // çais" and "web icon" below.
  tree.Write(file,
             "[Desktop Entry]\nType=Application\nName=Plain\nName[de]=Deutsch\n"
             "Name[de_DE]=Deutschland\nName[fr]=Fran\\sçais\nIcon=web\\sicon\nPath=/srv/work\n"
             "Exec=prog %u\n");
  struct TCase {
    std::string Locale, Name;
  };
  // The encoding and the "@euro" modifier play no part in the match. "de_DE" has its own key,
  // "de_AT" falls back to "de", and a locale with no matching key gets the plain Name.
  const std::vector<TCase> cases = {
      {"de_DE.UTF-8", "Deutschland"},
      {"de_AT.UTF-8", "Deutsch"},
      {"fr_FR@euro", "Fran çais"},
      {"C", "Plain"},
      {"", "Plain"},
      {"it_IT", "Plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    // The locale belongs to the paths, so each case changes a copy and builds a new database from
    // it; the tree itself can be shared because its files stay the same.
    TXdgPaths paths = tree.Paths();
    paths.MessagesLocale = c.Locale;
    TXdgMimeDatabase database(paths, tree.Env());
    const auto app = database.Application("f.desktop");
    ASSERT_TRUE(app.has_value());
    // Exec is handed over as written, with "%u" not yet replaced.
    EXPECT_EQ(app->Exec, "prog %u");
    EXPECT_EQ(app->Facts.Name, c.Name);
    EXPECT_EQ(app->Facts.Icon, "web icon");
    EXPECT_EQ(app->Facts.WorkingFolder, "/srv/work");
    EXPECT_EQ(app->Facts.Location, (tree.Root / file).string());
  }
}

}  // namespace
}  // namespace vantorel
