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
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(LogFileWin32, CreatedOnceThenAppended) {
  TTempDir temp;
  const std::string path = temp.String() + "\\v.log";
  auto service = CreateLogFileService();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TOpenedLogFile opened = service->OpenForAppend(path);
    ASSERT_NE(opened.File, nullptr) << opened.ErrorCode;
    EXPECT_EQ(opened.Created, round == 0);
    EXPECT_EQ(opened.Existed, round == 1);
    std::fputs(round == 0 ? "one\r\n" : "two\r\n", opened.File);
    EXPECT_EQ(std::fclose(opened.File), 0);
  }
  EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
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
  EXPECT_EQ(Count(text, "\r\n\r\n"), 1) << text;
  EXPECT_EQ(text.find("Vantorel"), 0u) << text;
  EXPECT_NE(text.find("  Open\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind("  Closed\r\n"), text.size() - 10);
}

TEST(LogFileWin32, WritesGoToTheEndOfWhatIsThere) {
  TTempDir temp;
  const fs::path path = temp.Path() / "v.log";
  std::ofstream(path, std::ios::binary) << "old line\r\n";
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(path.string());
  ASSERT_NE(opened.File, nullptr);
  EXPECT_FALSE(opened.Created);
  std::fputs("new\r\n", opened.File);
  std::fclose(opened.File);
  EXPECT_EQ(ReadFile(path), "old line\r\nnew\r\n");
}

// Others may read the log while an entry is written, never write into it.
TEST(LogFileWin32, ReadersWelcomeWritersNot) {
  TTempDir temp;
  const fs::path path = temp.Path() / "v.log";
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(path.string());
  ASSERT_NE(opened.File, nullptr);
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  HANDLE writer = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  std::fclose(opened.File);
}

// The codes are the C library's, as on Linux, so the core words them alike.
TEST(LogFileWin32, FailuresTellWhatIsAtThePath) {
  TTempDir temp;
  fs::create_directory(temp.Path() / "folder");
  struct {
    const char* Name;
    std::string Path;
    bool Existed, NotRegular;
    int Code;
  } cases[] = {
      {"MissingFolder", temp.String() + "\\missing\\v.log", false, false, ENOENT},
      {"Folder", temp.String() + "\\folder", true, false, EISDIR},
      {"Device", temp.String() + "\\NUL", true, true, EINVAL},
  };
  auto service = CreateLogFileService();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOpenedLogFile opened = service->OpenForAppend(c.Path);
    EXPECT_EQ(opened.File, nullptr);
    if (opened.File != nullptr) std::fclose(opened.File);
    EXPECT_FALSE(opened.Created);
    EXPECT_EQ(opened.Existed, c.Existed);
    EXPECT_EQ(opened.NotRegular, c.NotRegular);
    EXPECT_EQ(opened.ErrorCode, c.Code);
  }
}

// Names are ANSI text, as everywhere in the program.
TEST(LogFileWin32, NameInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  TTempDir temp;
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(temp.String() + "\\caf\xE9.log");
  ASSERT_NE(opened.File, nullptr);
  std::fclose(opened.File);
  EXPECT_TRUE(fs::is_regular_file(temp.Path() / L"caf\u00E9.log"));
}

}  // namespace
}  // namespace vantorel
