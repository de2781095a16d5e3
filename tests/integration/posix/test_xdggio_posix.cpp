// The browser lookup and the Exec lines side by side with GIO, the reference
// that GNOME's programs use: in each fixture world, the desktop id that each
// chooses and what a recording program receives when each starts it. Where
// the two differ the world says why, and which of them the written rules
// side with; ours must then give exactly what those rules say.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "about/extensioninfo.h"
#include "filebytes.h"
#include "platform/launcher.h"
#include "platform/posix/xdgassoc.h"
#include "tempdir.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A tricky address: whichever side splits or quotes it wrongly shows it.
const std::string Address = "http://x.test/a b?q=\"1\"&r='2';$(id)`x`\\%u";

// What one side did in a world.
struct TOutcome {
  std::string Id;  // the desktop id chosen, empty for none
  // The recorder's program name, arguments and "cwd=<folder>"; nullopt
  // when nothing was started.
  std::optional<std::vector<std::string>> Record;
  // Compares the id and the record, so the right program started with wrong words still counts as
  // a difference. No record differs from an empty one.
  bool operator==(const TOutcome&) const = default;
};

// Used by gtest when a comparison fails and by the list of differences. The brackets show where
// one argument ends: [a b] is one word, [a] [b] are two.
std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
  out << "id \"" << outcome.Id << "\", ";
  if (!outcome.Record) return out << "nothing started";
  out << "started:";
  for (const auto& word : *outcome.Record) out << " [" << word << "]";
  return out;
}

// The recorder's words, with the world's folders written as @ROOT@ and the
// test's own folder as "." so that both sides read alike.
std::vector<std::string> RecordWords(const std::string& text, const std::string& root) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // The recorder ends each word with a null, so an empty argument is kept as an empty word.
  // "rec\0\0cwd=/x\0" gives "rec", "" and "cwd=/x". Text after the last null is not taken.
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    std::string word = text.substr(start, end - start);
    // Only an exact match becomes ".", so a program started in a folder of the world keeps that
    // folder in its record.
    if (word == "cwd=" + fs::current_path().string()) word = "cwd=.";
    for (std::size_t at; (at = word.find(root)) != std::string::npos;)
      word.replace(at, root.size(), "@ROOT@");
    words.push_back(word);
  }
  return words;
}

// Tries 1000 times with 10 ms between, about ten seconds, and then gives nullopt, which reads the
// same as a program that was not started.
std::optional<std::vector<std::string>> WaitForRecord(const fs::path& file,
                                                      const std::string& root) {
  // Bounded wait for the started program to write; no timing is asserted.
  for (int i = 0; i < 1000; ++i) {
    // The recorder writes under another name and renames at the end, so a file that exists here is
    // complete.
    if (fs::exists(file)) return RecordWords(testfixture::ReadFile(file), root);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// GIO's outcome where its helper gave no answer.
const std::string NoAnswer = "(no answer: the helper was ended)";

// A world's file that is one more recording program, or a link to the
// folder it is in.
const std::string Recording = "@RECORDING@";
const std::string Link = "@LINK-TO-ITS-FOLDER@";

// The rows in Worlds() fill this by position, so a new member belongs at the end with a default,
// or every row after it shifts.
struct TWorld {
  const char* Name;
  std::map<std::string, std::string> Files;  // "@ROOT@" stands for the world's folder
  TOutcome Ours;                             // what the written rules say
  // Empty when GIO agrees; otherwise how it differs and the rules' verdict.
  const char* Disagreement = "";
  // Reaches GIO as LC_ALL and our lookup through its paths. Under de_DE.UTF-8 the key Name[de]
  // supplies the name that %c stands for.
  std::string Locale = "C";
  // Colon-separated and in order of preference; an empty text means no current desktop, so only
  // the generic lists apply.
  std::string Desktops = "KDE";  // $XDG_CURRENT_DESKTOP
};

// Builds the folders of one world and lets both sides act on them: Ours() inside this process,
// Gio() through a helper program. Both see the same PATH, data and config folders, and each has
// its own record file, so neither can be credited with the other's start.
class TFixtureWorld {
 public:
  explicit TFixtureWorld(const TWorld& world) : World(world) {
    // The recorder writes its own file name as the first word, so these copies under different
    // names show which program ran.
    Write("bin/rec", Recorder(), 0755);
    Write("bin/rec2", Recorder(), 0755);
    Write("bin/my rec", Recorder(), 0755);
    // Exists but is not executable, for the cases where a program or its TryExec must count as not
    // installed.
    Write("bin/plain", "#!/bin/sh\n", 0644);
    // A name whose first PATH entry no one may run, and a second that records.
    Write("bin/shadow", "#!/bin/sh\nexit 1\n", 0644);
    Write("bin2/shadow", Recorder(), 0755);
    fs::create_directories(Root / "work");
    // Gives .htm its type and makes text/plain the parent of text/html, which the parent type
    // worlds rely on.
    Write("sys2/mime/globs2", "50:text/html:*.htm\n50:text/html:*.html\n");
    Write("sys2/mime/subclasses", "text/html text/plain\n");
    // The two marks must be the whole text of an entry. They are tested before @ROOT@ is replaced,
    // and anything else is written as an ordinary file.
    for (const auto& [file, text] : world.Files)
      if (text == Recording) {
        Write(file, Recorder(), 0755);
      } else if (text == Link) {
        // Creating the link does not create its parent folder, and the link may be the first entry
        // in that folder.
        fs::create_directories((Root / file).parent_path());
        // The link leads back to the folder that holds it: with sys1/applications/a, the path
        // a/a/x.desktop is one more name for x.desktop.
        fs::create_directory_symlink(".", Root / file);
      } else {
        Write(file, WithRoot(text));
      }
  }

  // bin comes before bin2, so the shadow file that cannot be run is met first. The system folders
  // supply env and the mv that the recorder uses.
  std::string Path() const {
    return (Root / "bin").string() + ":" + (Root / "bin2").string() + ":/usr/bin:/bin";
  }

  // Takes the chosen id and the started program in two separate steps. An invalid Exec line
  // therefore gives an id without a record, as the world "a lone percent sign" expects.
  TOutcome Ours() const {
    // Only PATH is known to the lookup; other variables read as unset, so the tester's own
    // environment cannot change the result.
    const auto env = [path = Path()](const std::string& name) -> std::optional<std::string> {
      if (name == "PATH") return path;
      return std::nullopt;
    };
    // The empty braces leave room for the desktops, which are split and added below.
    TXdgPaths paths{(Root / "home/share").string(),
                    {(Root / "sys1").string(), (Root / "sys2").string()},
                    (Root / "home/config").string(),
                    {(Root / "etc").string()},
                    {},
                    World.Locale};
    std::string desktops = World.Desktops;
    // The list files have lower-case names: KDE has to lead to kde-mimeapps.list. The cast is
    // needed because tolower is undefined for negative values.
    for (char& c : desktops) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Splits at colons and skips empty parts. "X-Cinnamon:GNOME" has 16 characters: the first
    // round takes 0 to 10, the second 11 to 16, and start = 17 ends the loop. An empty text makes
    // one round and adds nothing.
    for (std::size_t start = 0; start <= desktops.size();) {
      const std::size_t end = std::min(desktops.find(':', start), desktops.size());
      if (end > start) paths.Desktops.push_back(desktops.substr(start, end - start));
      start = end + 1;
    }
    TXdgAssociations view(paths, env);
    TOutcome outcome;
    const auto& database = view.Database();
    // Without a choice the id stays empty, which is how a world writes "none".
    if (auto choice = database.DefaultApplication(database.MimeTypeOf(".htm")))
      outcome.Id = choice->Id;
    const fs::path record = Root / "ours.record";
    // The started program sees the PATH the lookup used, as an "env" prefix
    // needs.
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string savedPath = oldPath ? oldPath : "";
    // The recorder takes the name of its output file from this variable, which the started program
    // inherits from the test process.
    setenv("REC", record.c_str(), 1);
    setenv("PATH", Path().c_str(), 1);
    auto launcher = CreateLauncher();
    bool started = false;
    try {
      // An Exec line that breaks the rules throws, and started then stays false.
      started = OpenInBrowser(Address, view, *launcher, env);
    } catch (const EExecLineError&) {
      // Reported to the user, not started.
    }
    // The environment can be put back before the wait, because a started program already has its
    // own copy.
    unsetenv("REC");
    if (oldPath)
      setenv("PATH", savedPath.c_str(), 1);
    else
      unsetenv("PATH");
    // Waiting only after a start spares the worlds that expect none the full ten seconds.
    if (started) outcome.Record = WaitForRecord(record, Root.string());
    return outcome;
  }

  // Runs GIO in a process of its own for each world, since GLib reads the XDG folders once and
  // keeps them for the life of the process. The helper reports the id and the launch as lines of
  // text.
  TOutcome Gio(const std::string& helper) const {
    const fs::path record = Root / "gio.record";
    // This is the helper's whole environment; nothing is inherited. The folders must stay the
    // same, and in the same order, as those given to TXdgPaths in Ours(), or the two sides would
    // be judging different worlds.
    std::vector<std::string> env = {
        "HOME=" + (Root / "home").string(),
        "PATH=" + Path(),
        "XDG_DATA_HOME=" + (Root / "home/share").string(),
        "XDG_DATA_DIRS=" + (Root / "sys1").string() + ":" + (Root / "sys2").string(),
        "XDG_CONFIG_HOME=" + (Root / "home/config").string(),
        "XDG_CONFIG_DIRS=" + (Root / "etc").string(),
        "XDG_CURRENT_DESKTOP=" + World.Desktops,
        "LC_ALL=" + World.Locale,
        "GIO_USE_VFS=local",
        "GSETTINGS_BACKEND=memory",
        "REC=" + record.string(),
        // Under the sanitizers GLib's caches, kept until exit, are no leak of ours.
        "ASAN_OPTIONS=detect_leaks=0",
    };
    bool answered = true;
    // The helper needs its full path, as posix_spawn does not search PATH.
    const std::string output = Run({helper, "page.htm", Address}, env, answered);
    TOutcome outcome;
    if (!answered) {
      // Any output that arrived before the time ran out is ignored. This text is no desktop id, so
      // the outcome cannot equal ours and counts as a disagreement.
      outcome.Id = NoAnswer;
      return outcome;
    }
    std::istringstream lines(output);
    bool launched = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("id=", 0) == 0) outcome.Id = line.substr(3);
      if (line == "launch=ok") launched = true;
    }
    // A reported launch is not enough: the record must also appear, so both sides are judged by
    // what the program received.
    if (launched) outcome.Record = WaitForRecord(record, Root.string());
    return outcome;
  }

 private:
  // A shell script that writes its name without the folder, its arguments and its working folder,
  // each ended by a null so that blanks and quotes in an argument survive. It fills a .tmp file
  // and then renames it, which makes the finished record appear in one step.
  static std::string Recorder() {
    return "#!/bin/sh\n"
           "{ printf '%s\\0' \"${0##*/}\" \"$@\"; printf 'cwd=%s\\0' \"$(pwd)\"; } > \"$REC.tmp\"\n"
           "mv \"$REC.tmp\" \"$REC\"\n";
  }

  std::string WithRoot(std::string text) const {
    // Replaces every mark, however often it occurs; 6 is the length of "@ROOT@". It lets a world
    // name a path, such as Path=@ROOT@/work, before its temporary folder exists.
    for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;)
      text.replace(at, 6, Root.string());
    return text;
  }

  void Write(const std::string& relative, const std::string& text, int mode = 0644) const {
    testfixture::WriteFile(Root / relative, text);
    // Set explicitly after writing, so the mode is exactly the one asked for and does not depend
    // on the umask.
    chmod((Root / relative).c_str(), mode);
  }

  // The helper's standard output; it runs in our folder with only env. A
  // helper that gives no answer within a generous bound is ended, and
  // answered says so: the reference may hang where we must not.
  static std::string Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         bool& answered) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The pointers borrow the text of args and env, which both outlive the posix_spawn call.
    std::vector<char*> argv, envp;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const auto& var : env) envp.push_back(const_cast<char*>(var.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent itself would hold the pipe open, and read would not report the end
    // when the helper exits.
    close(out[1]);
    std::string text;
    char buffer[4096];
    answered = true;
    // One deadline for the whole answer, not for each read, so a helper that writes a little now
    // and then cannot extend it. The steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{out[0], POLLIN, 0};
      // The time left is tested first because poll takes a negative timeout as "wait without end".
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
        answered = false;
        break;
      }
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, got);
    }
    close(out[0]);
    if (spawned == 0) {
      // The kill comes before waitpid, which would otherwise block for as long as the helper
      // hangs. The wait is needed in both cases, so that no finished child is left behind.
      if (!answered) kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    return text;
  }

  // Only a reference: the world must outlive this object.
  const TWorld& World;
  // Declared before Root, which is initialised from it. Members are made in the order of
  // declaration, so swapping the two would read a folder object that does not exist yet.
  testfixture::TTempDir Temp;
  const fs::path Root = Temp.Path();
};

// The smallest desktop file that both sides accept. The extra lines land in the same group, and
// each has to bring its own newline.
std::string App(const std::string& exec, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=N\nExec=" + exec + "\n" + extra;
}

// The type can be changed so that a list may name a default for the parent type text/plain alone.
std::string Defaults(const std::string& ids, const std::string& type = "text/html") {
  return "[Default Applications]\n" + type + "=" + ids + "\n";
}

std::string Group(const std::string& group, const std::string& ids) {
  return "[" + group + "]\ntext/html=" + ids + "\n";
}

// Adds the working folder, which the recorder writes as its last word. The default stands for the
// test's own folder, where a program without a Path key starts.
std::vector<std::string> Started(std::vector<std::string> words, const char* cwd = "cwd=.") {
  words.push_back(cwd);
  return words;
}

const std::string UserList = "home/config/mimeapps.list";
// Both lie in a system data folder, so a file of the same id under home/share takes precedence
// over them.
const std::string A1 = "sys1/applications/a.desktop";
const std::string B1 = "sys1/applications/b.desktop";
const std::string Cache1 = "sys1/applications/mimeinfo.cache";

// The choice between a first default "a" and a second "b", both recording.
TWorld Choice(const char* name, const std::string& first, bool firstUsable,
              const char* disagreement = "") {
  // "a" runs rec when it is usable and "b" runs rec2, so the id and the first word both show the
  // winner. With TryExec=nothere the expected outcome is b.desktop and the words rec2, the address
  // and "cwd=.".
  const std::string id = firstUsable ? "a.desktop" : "b.desktop";
  return {name,
          {{A1, first}, {B1, App("rec2 %u")}, {UserList, Defaults("a.desktop;b.desktop")}},
          {id, Started({firstUsable ? "rec" : "rec2", Address})},
          disagreement};
}

// The user's default "a" with this Exec line and these other keys.
TWorld Exec(const char* name, const std::string& exec, const std::string& extra,
            std::optional<std::vector<std::string>> record, const char* disagreement = "",
            std::string locale = "C") {
  // The id is a.desktop even when nothing is started: a bad Exec line is found when the program is
  // started and does not change the choice.
  return {name,
          {{A1, App(exec, extra)}, {UserList, Defaults("a.desktop")}},
          {"a.desktop", std::move(record)},
          disagreement,
          std::move(locale)};
}

// k repeats of "a-": with links a -> . and a-a -> . each dash could be a folder.
std::string LinkedId(int k) {
  // The number of readings grows fast. Three repeats can be the folders a/a/a, a/a-a or a-a/a;
  // thirty have 1,346,269 such readings, so a search that tried them one by one would take very
  // long.
  std::string id;
  for (int i = 0; i < k; ++i) id += "a-";
  return id;
}

std::vector<TWorld> Worlds() {
  // The cache and the desktop file it names are kept apart, so a world can have the declaration
  // without the cache.
  const std::string cached = "[MIME Cache]\ntext/html=c.desktop;\n";
  const std::string c1 = "sys1/applications/c.desktop";
  // text/html is the second type in the list, so reading only the first would miss it.
  const std::string declares = App("rec2 %u", "MimeType=text/plain;text/html;\n");
  // Two rows traced. For X-Cinnamon:GNOME the x-cinnamon list names only gone.desktop, so the
  // gnome list is next and gives "b" before the generic list is read. In the quoting row four
  // backslashes stand in the file: the string escapes leave two, the quoting rules leave one, and
  // the program receives --x=a\b. In the same way \\$HOME becomes \$HOME and then plain $HOME,
  // which is not expanded.
  return {
      // The choice.
      {"the user's default",
       {{A1, App("rec %u")}, {UserList, Defaults("a.desktop")}},
       {"a.desktop", Started({"rec", Address})}},
      {"the desktop's own list first",
       {{A1, App("rec %u")},
        {B1, App("rec2 %u")},
        {UserList, Defaults("a.desktop")},
        {"home/config/kde-mimeapps.list", Defaults("b.desktop")}},
       {"b.desktop", Started({"rec2", Address})}},
      {"the first installed entry of a list",
       {{B1, App("rec2 %u")}, {UserList, Defaults("gone.desktop;b.desktop;")}},
       {"b.desktop", Started({"rec2", Address})}},
      {"the administrator's desktop list before the user's older list",
       {{A1, App("rec %u")},
        {B1, App("rec2 %u")},
        {"etc/kde-mimeapps.list", Defaults("b.desktop")},
        {"home/share/applications/mimeapps.list", Defaults("a.desktop")}},
       {"b.desktop", Started({"rec2", Address})}},
      {"each current desktop's list in turn",
       {{A1, App("rec %u")},
        {B1, App("rec2 %u")},
        {UserList, Defaults("a.desktop")},
        {"home/config/gnome-mimeapps.list", Defaults("b.desktop")},
        {"home/config/x-cinnamon-mimeapps.list", Defaults("gone.desktop")}},
       {"b.desktop", Started({"rec2", Address})},
       "",
       "C",
       "X-Cinnamon:GNOME"},
      {"no current desktop: the generic lists only",
       {{A1, App("rec %u")},
        {B1, App("rec2 %u")},
        {UserList, Defaults("a.desktop")},
        {"home/config/kde-mimeapps.list", Defaults("b.desktop")}},
       {"a.desktop", Started({"rec", Address})},
       "",
       "C",
       ""},
      {"a desktop id from a sub-folder",
       {{"sys1/applications/kde4/n.desktop", App("rec %u")},
        {UserList, Defaults("kde4-n.desktop")}},
       {"kde4-n.desktop", Started({"rec", Address})}},
      {"a legacy defaults.list",
       {{A1, App("rec %u")}, {"sys1/applications/defaults.list", Defaults("a.desktop")}},
       {"a.desktop", Started({"rec", Address})}},
      {"the user's legacy defaults.list gives way like any list",
       {{B1, App("rec2 %u")},
        {"home/share/applications/defaults.list", Defaults("gone.desktop;b.desktop")}},
       {"b.desktop", Started({"rec2", Address})}},
      {"a legacy defaults.list below every mimeapps.list",
       {{A1, App("rec %u")},
        {B1, App("rec2 %u")},
        {"sys1/applications/defaults.list", Defaults("a.desktop")},
        {"sys2/applications/mimeapps.list", Defaults("b.desktop")}},
       {"b.desktop", Started({"rec2", Address})},
       "GIO reads a folder's defaults.list right after that folder's mimeapps.list, so a more "
       "important folder's defaults.list beats a less important folder's mimeapps.list. The "
       "rules' lookup order names only mimeapps.list files (MIME Apps 1.0.1, File name and "
       "location); defaults.list is the older name they no longer list, so ours reads it only "
       "after every file they do name."},
      {"folder links that make desktop ids endless",
       {{"sys1/applications/a", Link},
        {"sys1/applications/a-a", Link},
        {B1, App("rec2 %u")},
        {UserList, Defaults(LinkedId(30) + "gone.desktop;b.desktop")}},
       {"b.desktop", Started({"rec2", Address})},
       "GIO 2.74 does not finish: two links to their own folder (a and a-a) make its walk of "
       "the applications folder endless, and the helper is ended after a few seconds. Ours "
       "looks a folder and a place in the id up once, within a budget, finds no such file and "
       "takes the list's next entry (MIME Apps 1.0.1, Default Application): ours."},
      Choice("usable first default", App("rec %u"), true),
      Choice("TryExec installed", App("rec %u", "TryExec=rec\n"), true),
      Choice("TryExec missing gives way", App("rec %u", "TryExec=nothere\n"), false),
      Choice("TryExec not executable gives way", App("rec %u", "TryExec=plain\n"), false),
      Choice("program not installed gives way", App("nothere %u"), false),
      Choice("program not executable gives way", App("plain %u"), false),
      Choice("no Type gives way", "[Desktop Entry]\nName=N\nExec=rec %u\n", false),
      Choice("a key of other characters is passed over",
             App("rec %u", "X-Vendor_Flag=true\nX Spaced=1\nX-Caf\xC3\xA9[de]=1\n"), true),
      Choice("a key without a name gives way", App("rec %u", "=x\n"), false),
      Choice("an open locale gives way", App("rec %u", "Name[de=x\n"), false),
      Choice("a link gives way", "[Desktop Entry]\nType=Link\nName=N\nURL=http://x/\n", false),
      Choice("no Exec gives way", "[Desktop Entry]\nType=Application\nName=N\n", false,
             "GIO chooses the file without Exec and then fails to start it. Exec is required of "
             "an Application (Desktop Entry 1.5), so the file names no installed application "
             "and the list's next one is the default (MIME Apps 1.0.1, Default Application): "
             "ours."),
      Choice("Hidden gives way", App("rec %u", "Hidden=true\n"), false,
             "GIO starts a Hidden desktop file. Hidden is 'strictly equivalent to the .desktop "
             "file not existing at all' (Desktop Entry 1.5): ours."),
      {"a hidden copy in the user's folder hides the system's",
       {{A1, App("rec %u")},
        {"home/share/applications/a.desktop", App("rec %u", "Hidden=true\n")},
        {B1, App("rec2 %u")},
        {UserList, Defaults("a.desktop;b.desktop")}},
       {"b.desktop", Started({"rec2", Address})},
       "GIO starts the Hidden user copy. The user's Hidden copy deletes the id at the user's "
       "level (Desktop Entry 1.5, Hidden): ours."},
      {"an unreadable copy in the user's folder hides the system's",
       {{A1, App("rec %u")},
        {"home/share/applications/a.desktop", App("rec %u", "not a key\n")},
        {B1, App("rec2 %u")},
        {UserList, Defaults("a.desktop;b.desktop")}},
       {"b.desktop", Started({"rec2", Address})},
       "GIO reads past the broken user copy to the system's file of the same id. Of several "
       "files with one desktop id the first in precedence order is used (Desktop Entry 1.5, "
       "Desktop File ID), and that one is not a valid desktop file: ours."},
      // Programs that run in a terminal.
      {"a terminal program in the known terminal",
       {{A1, App("rec %u", "Terminal=true\n")},
        {UserList, Defaults("a.desktop")},
        {"bin2/gnome-terminal", Recording}},
       {"a.desktop", Started({"gnome-terminal", "--", "@ROOT@/bin/rec", Address})},
       "GIO gives the terminal the program's name as the Exec line writes it. Ours gives its "
       "full path, as found in PATH: the program checked is the one that runs, whatever PATH "
       "the terminal's start-up makes, and the word can never read as a terminal option. The "
       "rules only say the program runs in a terminal (Desktop Entry 1.5, Terminal); both keep "
       "every word, the address one of them."},
      {"a terminal program in the system's terminal",
       {{A1, App("rec %u", "Terminal=true\n")},
        {UserList, Defaults("a.desktop")},
        {"bin2/x-terminal-emulator", Recording},
        {"bin2/xterm", Recording}},
       {"a.desktop", Started({"x-terminal-emulator", "-e", "@ROOT@/bin/rec", Address})},
       "GIO 2.74 does not know x-terminal-emulator and starts the first terminal of its own "
       "list (xterm here). x-terminal-emulator is the terminal that the system's administrator "
       "or the user chose (Debian Policy 11.8.3, which also fixes its -e PROGRAM ARGS...); the "
       "rules leave the terminal open: ours."},
      // Associations.
      {"mimeinfo.cache when no list names a default",
       {{c1, declares}, {Cache1, cached}},
       {"c.desktop", Started({"rec2", Address})}},
      {"a declared type without a cache",
       {{c1, declares}},
       {"c.desktop", Started({"rec2", Address})},
       "GIO 2.74 reads only mimeinfo.cache and misses a desktop file that declares the type "
       "where no cache was made. The MimeType key is the association and the cache only speeds "
       "it up (Desktop Entry 1.5, MIME types; MIME Apps 1.0.1, Adding/removing associations): "
       "ours."},
      {"added associations before the cache",
       {{A1, App("rec %u")},
        {c1, declares},
        {Cache1, cached},
        {"etc/mimeapps.list", Group("Added Associations", "a.desktop")}},
       {"a.desktop", Started({"rec", Address})}},
      {"a lower list cannot remove what a higher one added",
       {{A1, App("rec %u")},
        {UserList, Group("Added Associations", "a.desktop")},
        {"etc/mimeapps.list", Group("Removed Associations", "a.desktop;")}},
       {"a.desktop", Started({"rec", Address})}},
      {"a higher removal keeps lower additions and declarations out",
       {{A1, App("rec %u")},
        {c1, declares},
        {Cache1, cached},
        {UserList, Group("Removed Associations", "a.desktop;c.desktop")},
        {"etc/mimeapps.list", Group("Added Associations", "a.desktop")}},
       {"", std::nullopt}},
      {"desktop-specific lists neither add nor remove",
       {{A1, App("rec %u")},
        {c1, declares},
        {Cache1, cached},
        {"home/config/kde-mimeapps.list",
         Group("Added Associations", "a.desktop") + Group("Removed Associations", "c.desktop")}},
       {"c.desktop", Started({"rec2", Address})}},
      {"an addition does not reach a copy in a more important folder",
       {{"home/share/applications/u.desktop", App("rec %u")},
        {"sys1/applications/mimeapps.list", Group("Added Associations", "u.desktop")}},
       {"", std::nullopt}},
      {"a removal does not reach a copy in a more important folder",
       {{"home/share/applications/u.desktop", App("rec %u", "MimeType=text/html;\n")},
        {"home/share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=u.desktop;\n"},
        {"sys1/applications/mimeapps.list", Group("Removed Associations", "u.desktop")}},
       {"u.desktop", Started({"rec", Address})}},
      // Parent types.
      {"the parent type's default",
       {{A1, App("rec %u")}, {UserList, Defaults("a.desktop", "text/plain")}},
       {"a.desktop", Started({"rec", Address})}},
      {"the type's own association before the parent's default",
       {{A1, App("rec %u")},
        {c1, declares},
        {Cache1, cached},
        {UserList, Defaults("a.desktop", "text/plain")}},
       {"c.desktop", Started({"rec2", Address})}},
      // Exec lines.
      Exec("switches and a list code", "rec --new-window %U", "",
           Started({"rec", "--new-window", Address})),
      Exec("quoting and string escapes", R"("rec" "--x=a\\\\b" "\\$HOME" "a b" %u)", "",
           Started({"rec", "--x=a\\b", "$HOME", "a b", Address})),
      Exec("a quoted program name with a blank", R"("my rec" %u)", "",
           Started({"my rec", Address})),
      Exec("a literal percent sign", "rec 100%% %u", "", Started({"rec", "100%", Address})),
      Exec("an env prefix", "env FOO=1 rec %u", "", Started({"rec", Address})),
      Exec("deprecated codes dropped", "rec %d %D %n %N %v %m %u", "", Started({"rec", Address}),
           "GIO lets the deprecated %d take the address for itself, finds no local folder in "
           "it, and starts the program without the address. Deprecated field codes are to be "
           "removed and ignored (Desktop Entry 1.5): ours."),
      Exec("a second address code", "rec %u %U --x", "", Started({"rec", Address, "--x"})),
      Exec("icon, translated name and location", "rec %i %c %k %u", "Icon=web\nName[de]=Netz\n",
           Started({"rec", "--icon", "web", "Netz", "@ROOT@/" + A1, Address}), "", "de_DE.UTF-8"),
      Exec("an empty icon", "rec %i %u", "Icon=\n", Started({"rec", Address}),
           "GIO passes \"--icon\" and an empty argument. %i 'should not expand to any arguments "
           "if the Icon key is empty or missing' (Desktop Entry 1.5): ours."),
      Exec("Path sets the working folder", "rec %u", "Path=@ROOT@/work\n",
           Started({"rec", Address}, "cwd=@ROOT@/work")),
      Exec("a Path that does not exist", "rec %u", "Path=@ROOT@/nowhere\n", std::nullopt),
      Exec("PATH skips a file no one may run", "shadow %u", "", Started({"shadow", Address})),
      Exec("no field code", "rec --x", "", Started({"rec", "--x", Address}),
           "GIO starts the program without the address. The Desktop Entry rules only say that "
           "a program that opens no file has no %f/%u; they do not say what to do with an "
           "address then. Ours keeps the launcher's rule for registered commands: with no "
           "marker the address is added as the last argument."),
      Exec("%f with a web address", "rec %f", "", Started({"rec", Address}),
           "GIO starts the program without the address, having no local file for it. The rules "
           "would have the remote file copied to a local temporary file for %f (Desktop Entry "
           "1.5), which neither does; ours passes the address as it is."),
      Exec("a field code inside quotes", R"(rec "--u=%u")", "", Started({"rec", "--u=" + Address}),
           "GIO puts the address in shell quotes inside the argument. The result of a field "
           "code inside a quoted argument is undefined (Desktop Entry 1.5); ours puts the "
           "address in as it is."),
      Exec("a reserved character outside quotes", "rec >x %u", "", std::nullopt,
           "GIO starts the program with \">x\". An argument with a reserved character must be "
           "quoted (Desktop Entry 1.5): the line is invalid; ours reports it and starts "
           "nothing."),
      Exec("a lone percent sign", "rec 50% %u", "", std::nullopt,
           "GIO starts the program with a mangled argument. Literal percent signs must be "
           "written %% (Desktop Entry 1.5): the line is invalid; ours reports it."),
      Exec("an unknown field code", "rec %z %u", "", std::nullopt,
           "GIO drops %z and starts the program. Command lines with a field code the rules do "
           "not list are invalid and must not be processed (Desktop Entry 1.5): ours reports "
           "it."),
  };
}

// Judges each world twice: our outcome against the written rules, and GIO's against ours. The
// second check keeps the notes honest, because a world must say whether the two sides agree.
TEST(XdgGioTest, FixtureWorldsSideBySide) {
#ifndef VANTOREL_GIO_REFERENCE
  // The whole test is skipped without the helper, including the check of our side alone.
  GTEST_SKIP() << "GIO (gio-unix-2.0) was not found when this was built";
#else
  // The loop keeps the returned vector alive to its end, which the fixture needs for its reference
  // to the world.
  for (const auto& world : Worlds()) {
    SCOPED_TRACE(world.Name);
    TFixtureWorld fixture(world);
    const TOutcome ours = fixture.Ours();
    const TOutcome gio = fixture.Gio(VANTOREL_GIO_REFERENCE);
    // Ours gives what the written rules say.
    EXPECT_EQ(ours, world.Ours);
    // An empty note claims agreement. GIO is compared with our actual outcome, so if ours goes
    // wrong in such a world, both checks may fail.
    if (*world.Disagreement == 0) {
      EXPECT_EQ(gio, ours);
    } else {
      // Still a disagreement; when GIO comes round, the note goes.
      EXPECT_NE(gio, ours);
      // Printed even when the test passes, so the log lists the known differences with both
      // outcomes and the reason.
      std::cout << "[ differs  ] " << world.Name << "\n  ours: " << ours << "\n  GIO:  " << gio
                << "\n  " << world.Disagreement << "\n";
    }
  }
#endif
}

}  // namespace
}  // namespace vantorel
