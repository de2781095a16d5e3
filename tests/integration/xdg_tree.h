/*
 * Builds a throwaway directory tree on disk and hands out its folders as a TXdgPaths. Construction
 * makes the root, Write fills in files below it, and destruction deletes the lot, so the paths are
 * of use only while the object lives. Standard writes no association lists; a case adds its own
 * with Write.
 */
#pragma once
// XDG folder trees built in a temp folder: desktop files, MIME globs and the
// association lists, for the association lookup and its registry face.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/posix/xdgmime.h"

namespace vantorel::testfixture {

namespace fs = std::filesystem;

class TXdgTree {
 public:
  TXdgTree() {
    // mkdtemp overwrites the X's in this buffer, so Root must be taken from it after the call.
    std::string pattern = (fs::temp_directory_path() / "vantorel-xdg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
  }
  ~TXdgTree() { fs::remove_all(Root); }

  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((Root / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk when Write
    // returns.
    std::ofstream(Root / relative, std::ios::binary) << text;
  }
  TXdgPaths Paths() const {
    return {(Root / "home/share").string(),
            {(Root / "sys1").string(), (Root / "sys2").string()},
            (Root / "home/config").string(),
            {(Root / "etc").string()},
            {"kde"}};
  }
  // The desktop files and MIME globs every case starts from.
  void Standard() const {
    // "a.VTX" fits both vtx globs and weight 60 beats 40; "a.vtx" fits only the weak one, as cs
    // demands exact case.
    Write("sys2/mime/globs2",
          "# weight:type:glob\n50:text/html:*.htm\n50:text/html:*.html\n"
          "60:application/x-vantorel:*.VTX:cs\n40:text/x-weak:*.vtx\n");
    // The second Exec belongs to another group and must not replace the first.
    const auto app = [](const std::string& exec) {
      return "# a comment\n[Desktop Entry]\nType=Application\nName=B\nName[de]=B\nExec=" + exec +
             "\n\n[Desktop Action new]\nExec=/other\n";
    };
    Write("home/share/applications/userbrowser.desktop", app("/opt/user/browser %u"));
    Write("sys1/applications/sysbrowser.desktop", app("/opt/sys/browser --new-window %U"));
    Write("sys1/applications/cachebrowser.desktop", app("cachebrowser %u"));
    Write("sys1/applications/addedbrowser.desktop", app("/opt/added %u"));
    Write("sys1/applications/kde4/nested.desktop", app("/opt/nested %u"));
    Write("sys1/applications/hiddenmask.desktop", app("/opt/masked %u"));
    // Same file name as the sys1 entry, but in the user's folder, which takes precedence.
    Write("home/share/applications/hiddenmask.desktop",
          "[Desktop Entry]\nType=Application\nHidden=true\nExec=/opt/masked %u\n");
    Write("sys1/applications/broken.desktop", "[Desktop Entry]\nExec=/opt/broken %u\nnot a key\n");
    Write("sys1/applications/nogroup.desktop", "Exec=/opt/nogroup %u\n");
    Write("sys1/applications/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://x\n");
    Write("sys1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
    // On disk this reads \s and four backslashes: string unescaping leaves a space and two,
    // unquoting then leaves one, as in --x=a\b.
    Write("sys1/applications/escaped.desktop",
          "[Desktop Entry]\nExec = \"/opt/esc\\sbrowser\" \"--x=a\\\\\\\\b\" %u\n");
    Write("sys2/applications/secret.desktop", app("/opt/secret %u"));
  }

  fs::path Root;
};

}  // namespace vantorel::testfixture
