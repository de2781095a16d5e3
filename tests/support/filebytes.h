#pragma once
// Whole files as bytes, for tests that lay out a fixture on disk or look at
// what the program wrote.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace vantorel::testfixture {

// Empty when the file cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's folder is made first when it is missing.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vantorel::testfixture
