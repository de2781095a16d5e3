#pragma once
// An environment of chosen variables and a PATH of real folders in a temp
// tree, for the routines that look programs up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "launch/environment.h"
#include "platform/base/pathrules.h"
#include "tempdir.h"

namespace vantorel::testfixture {

namespace fs = std::filesystem;

inline TEnvLookup EnvOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// A PATH of real folders in a temp tree, some holding programs.
class TPathFixture {
 public:
  TPathFixture() {
    fs::create_directories(Root / "first");
    fs::create_directories(Root / "second");
    fs::create_directories(Root / "first" / "folderbrowser");  // a folder, not a program
    Touch(Root / "second" / "folderbrowser");
    Touch(Root / "second" / "fakebrowser");
    Touch(Root / "first" / "twice");
    Touch(Root / "second" / "twice");
    Touch(Root / "second" / "winbrowser.exe");
  }
  std::string Path() const {
    // Empty and relative entries are skipped, whatever they hold; a folder
    // may end with its delimiter.
    const std::string sep(1, PathListSeparator());
    return sep + "relative" + sep + (Root / "first").string() + PathDelimiter() + sep + sep +
           (Root / "second").string();
  }
  static void Touch(const fs::path& file) { std::ofstream(file) << "#!/bin/sh\n"; }
  testfixture::TTempDir Temp;
  const fs::path Root = Temp.Path();
};

}  // namespace vantorel::testfixture
