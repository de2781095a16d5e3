#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/eventlog.h"
#include "platform/base/logfile.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps "\r\n" as it is on disk, so the comparisons see the exact line ends.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  // Moving on by one character counts overlapping matches too: three line ends in a row contain
  // "\r\n\r\n" twice.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The C runtime ignores fopen's "x": the header would go before every line.
TEST(LogFileWin32, HeaderOnlyWhenTheEntryMadeTheFile) {
  TTempDir temp;
  const std::string path = temp.String() + "\\v.log";
  auto service = CreateLogFileService();
  const auto now = std::chrono::system_clock::now();
  WriteLog(*service, path, "Open", now);
  WriteLog(*service, path, "Closed", now);
  const std::string text = ReadFile(path);
  // The empty line occurs once, so the second entry brought no header of its own.
  EXPECT_EQ(Count(text, "\r\n\r\n"), 1) << text;
  EXPECT_EQ(text.find("Vantorel"), 0u) << text;
  EXPECT_NE(text.find("  Open\r\n"), std::string::npos);
  // The searched text is 10 characters long, so it must be the very end of the file.
  EXPECT_EQ(text.rfind("  Closed\r\n"), text.size() - 10);
}

// Others may read the log while an entry is written, never write into it.
TEST(LogFileWin32, ReadersWelcomeWritersNot) {
  TTempDir temp;
  const fs::path path = temp.Path() / "v.log";
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(path.string());
  ASSERT_NE(opened.File, nullptr);
  // The reader has to share writing, because the log is already open for writing; without that
  // flag Windows would refuse it whatever the service allows.
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  // Shares both reading and writing itself, so the refusal comes from the share mode of the log's
  // open handle.
  HANDLE writer = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  std::fclose(opened.File);
}

// A device name opens whatever the disposition; it is no log file.
TEST(LogFileWin32, DeviceIsRefused) {
  TTempDir temp;
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(temp.String() + "\\NUL");
  EXPECT_EQ(opened.File, nullptr);
  if (opened.File != nullptr) std::fclose(opened.File);
  EXPECT_FALSE(opened.Created);
  EXPECT_TRUE(opened.Existed);
  EXPECT_TRUE(opened.NotRegular);
  EXPECT_EQ(opened.ErrorCode, EINVAL);
}

}  // namespace
}  // namespace vantorel
