#pragma once
// An environment of chosen variables and a PATH of real folders in a temp
// tree, for the routines that look programs up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "about/environment.h"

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
    Root = fs::temp_directory_path() /
           ("vantorel-split-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root / "first");
    fs::create_directories(Root / "second");
    fs::create_directories(Root / "first" / "folderbrowser");  // a folder, not a program
    Touch(Root / "second" / "folderbrowser");
    Touch(Root / "second" / "fakebrowser");
    Touch(Root / "first" / "twice");
    Touch(Root / "second" / "twice");
    Touch(Root / "second" / "winbrowser.exe");
  }
  ~TPathFixture() { fs::remove_all(Root); }
  std::string Path() const {
    // Empty and relative entries are skipped, whatever they hold.
    return ":relative:" + (Root / "first").string() + "/::" + (Root / "second").string();
  }
  static void Touch(const fs::path& file) { std::ofstream(file) << "#!/bin/sh\n"; }
  fs::path Root;
};

}  // namespace vantorel::testfixture
