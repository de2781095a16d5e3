// What the log file service promises on every system; each build runs it
// against its own (Linux here, Windows under Wine). Pipes, devices and the
// sharing rules are each system's own tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "filebytes.h"
#include "platform/base/logfile.h"
#include "platform/base/pathrules.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::ReadFile;
using testfixture::TTempDir;

std::string In(const TTempDir& temp, const std::string& name) {
  return temp.String() + PathDelimiter() + name;
}

TEST(LogFile, CreatedOnceThenAppended) {
  TTempDir temp;
  const std::string path = In(temp, "v.log");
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

TEST(LogFile, WritesGoToTheEndOfWhatIsThere) {
  TTempDir temp;
  const std::string path = In(temp, "v.log");
  std::ofstream(temp.Path() / "v.log", std::ios::binary) << "old line\r\n";
  auto service = CreateLogFileService();
  TOpenedLogFile opened = service->OpenForAppend(path);
  ASSERT_NE(opened.File, nullptr);
  EXPECT_FALSE(opened.Created);
  EXPECT_TRUE(opened.Existed);
  std::fputs("new\r\n", opened.File);
  std::fclose(opened.File);
  EXPECT_EQ(ReadFile(path), "old line\r\nnew\r\n");
}

// The codes are the C library's on every system, so the core words them alike.
TEST(LogFile, FailuresTellWhatIsAtThePath) {
  TTempDir temp;
  fs::create_directory(temp.Path() / "folder");
  struct {
    const char* Name;
    std::string Path;
    bool Existed;
    int Code;
  } cases[] = {
      {"MissingFolder", In(temp, "missing") + PathDelimiter() + "v.log", false, ENOENT},
      {"Folder", In(temp, "folder"), true, EISDIR},
  };
  auto service = CreateLogFileService();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOpenedLogFile opened = service->OpenForAppend(c.Path);
    EXPECT_EQ(opened.File, nullptr);
    if (opened.File != nullptr) std::fclose(opened.File);
    EXPECT_FALSE(opened.Created);
    EXPECT_EQ(opened.Existed, c.Existed);
    EXPECT_FALSE(opened.NotRegular);
    EXPECT_EQ(opened.ErrorCode, c.Code);
  }
}

}  // namespace
}  // namespace vantorel
