/*
 * Lays out a small XDG system on disk, with programs in bin, data in home/share, sys1 and sys2,
 * and configuration in home/config and etc. Paths and Env describe these folders to the code under
 * test. Standard writes programs, desktop files and globs but no association list; a test adds
 * those with Write. The tree goes when the object does, so the object must outlive whatever reads
 * the files.
 */
#pragma once
// XDG folder trees built in a temp folder: desktop files, MIME globs and the
// association lists, for the association lookup and its registry face.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "filebytes.h"
#include "launch/environment.h"
#include "platform/posix/xdgmime.h"
#include "tempdir.h"

namespace vantorel::testfixture {

namespace fs = std::filesystem;

class TXdgTree {
 public:
  void Write(const std::string& relative, const std::string& text) const {
    WriteFile(Root / relative, text);
  }
  // A program in the tree's PATH folder, executable unless told otherwise.
  std::string Program(const std::string& name, bool executable = true) const {
    Write("bin/" + name, "#!/bin/sh\n");
    // Sets the mode outright, so the result does not depend on the umask of whoever runs the
    // tests.
    chmod((Root / "bin" / name).c_str(), executable ? 0755 : 0644);
    return (Root / "bin" / name).string();
  }
  TXdgPaths Paths() const {
    return {(Root / "home/share").string(),
            {(Root / "sys1").string(), (Root / "sys2").string()},
            (Root / "home/config").string(),
            {(Root / "etc").string()},
            {"kde"},
            "de_DE.UTF-8"};
  }
  // Programs are looked for in the tree only.
  TEnvLookup Env() const {
    // The folder is copied into the function, which therefore holds no reference to this object.
    return [path = (Root / "bin").string()](const std::string& name) -> std::optional<std::string> {
      if (name == "PATH") return path;
      return std::nullopt;
    };
  }
  // The desktop files, programs and MIME globs every case starts from.
  void Standard() const {
    // The programs for broken and nogroup exist too, so a refusal of those entries cannot come
    // from a missing program.
    for (const char* name : {"userbrowser", "sysbrowser", "cachebrowser", "addedbrowser", "nested",
                             "masked", "broken", "nogroup", "esc browser", "secret"})
      Program(name);
    // For a.VTX the case-sensitive glob wins with weight 60 over 40; a.vtx matches only the weaker
    // one.
    Write("sys2/mime/globs2",
          "# weight:type:glob\n50:text/html:*.htm\n50:text/html:*.html\n"
          "60:application/x-vantorel:*.VTX:cs\n40:text/x-weak:*.vtx\n");
    // The action's Exec comes last, so a reader that does not keep to [Desktop Entry] would pick
    // up /other.
    const auto app = [](const std::string& exec) {
      return "# a comment\n[Desktop Entry]\nType=Application\nName=B\nName[de]=B\nExec=" + exec +
             "\n\n[Desktop Action new]\nExec=/other\n";
    };
    Write("home/share/applications/userbrowser.desktop", app("userbrowser %u"));
    Write("sys1/applications/sysbrowser.desktop", app("sysbrowser --new-window %U"));
    Write("sys1/applications/cachebrowser.desktop", app("cachebrowser %u"));
    Write("sys1/applications/addedbrowser.desktop", app("addedbrowser %u"));
    Write("sys1/applications/kde4/nested.desktop", app("nested %u"));
    Write("sys1/applications/hiddenmask.desktop", app("masked %u"));
    // The same file name in the user's folder, marked Hidden, masks the sys1 entry above.
    Write("home/share/applications/hiddenmask.desktop",
          "[Desktop Entry]\nType=Application\nHidden=true\nExec=masked %u\n");
    Write("sys1/applications/broken.desktop",
          "[Desktop Entry]\nType=Application\nExec=broken %u\nnot a key\n");
    Write("sys1/applications/nogroup.desktop", "Type=Application\nExec=nogroup %u\n");
    Write("sys1/applications/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://x\n");
    Write("sys1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
    // The file holds a\\\\b: reading the value halves the backslashes to two, and the quoting
    // rules of Exec halve them to one. The \s becomes a blank, giving the program "esc browser".
    Write("sys1/applications/escaped.desktop",
          "[Desktop Entry]\nType=Application\nExec = \"esc\\sbrowser\" \"--x=a\\\\\\\\b\" %u\n");
    Write("sys2/applications/secret.desktop", app("secret %u"));
  }

  // Must stay ahead of Root, whose initialiser reads it.
  TTempDir Temp;
  fs::path Root = Temp.Path();
};

}  // namespace vantorel::testfixture
