#pragma once
// A fresh folder in the system's temp folder for one test, removed with
// everything in it at the end.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vantorel::testfixture {

class TTempDir {
 public:
  // label names the folder for whoever finds one left behind; any character
  // but letters, digits, '-' and '_' becomes '-' (parameterised test names
  // hold '/', which would make a subfolder).
  explicit TTempDir(const std::string& label = CurrentTestName()) {
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate =
          temp / ("vantorel-" + Clean(label) + "-" + std::to_string(random() % 1000000000u));
      std::error_code error;
      if (fs::create_directory(candidate, error)) {
        Root = candidate;
        return;
      }
    }
    ADD_FAILURE() << "no temp folder could be made in " << temp.string();
  }
  ~TTempDir() {
    namespace fs = std::filesystem;
    if (Root.empty()) return;
    // A test may have shut folders against their owner; open them again so
    // that everything goes.
    std::error_code error;
    const auto owner = fs::perms::owner_all;
    fs::permissions(Root, owner, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(
             Root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_directory(error) && !it->is_symlink(error))
        fs::permissions(it->path(), owner, fs::perm_options::add, error);
    fs::remove_all(Root, error);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return Root; }
  // The folder as the program's own paths write it.
  std::string String() const { return Root.string(); }

  static std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return "test";
    return std::string(info->test_suite_name()) + "-" + info->name();
  }

 private:
  static std::string Clean(std::string label) {
    for (char& c : label) {
      const auto u = static_cast<unsigned char>(c);
      if (!std::isalnum(u) && c != '-' && c != '_') c = '-';
    }
    return label.substr(0, 80);
  }

  std::filesystem::path Root;
};

}  // namespace vantorel::testfixture
