// The facts of the identification string, against the same facts asked of
// the system another way.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "about/machineid.h"
#include "platform/sysinfo.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {
namespace {

// The serial through a handle on the folder itself, not through its root.
std::optional<uint32_t> SerialOfFolder(const std::wstring& folder) {
  // A folder opens through CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS; without it the call
  // fails and every comparison loses its expected value. Attribute access and full sharing keep
  // the open from clashing with other users of the folder.
  HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return static_cast<uint32_t>(info.dwVolumeSerialNumber);
}

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  // The returned length leaves out the terminating NUL, so it is the string's length as it stands.
  // The path ends in a backslash.
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return std::wstring(buf, n);
}

std::string Variable(const char* name) {
  char buf[256] = {};
  const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  // When the value fits, n is its length without the NUL; when it does not, n is the size needed,
  // at least 256 here. An unset variable gives 0, so both failures end as an empty string.
  return n < sizeof buf ? std::string(buf, n) : std::string();
}

// Sets the variables that name the temporary folder for one scope.
class TTempVariables {
 public:
  explicit TTempVariables(const std::wstring& value) {
    // GetTempPathW looks at TMP before TEMP, so both are replaced. The destructor walks the names
    // in this same order, since Saved is matched by index alone.
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t buf[32768];
      const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
      Saved.push_back(n > 0 ? std::optional<std::wstring>(std::wstring(buf, n)) : std::nullopt);
      SetEnvironmentVariableW(name, value.c_str());
    }
  }
  ~TTempVariables() {
    const wchar_t* names[] = {L"TMP", L"TEMP"};
    for (size_t i = 0; i < 2; ++i)
      SetEnvironmentVariableW(names[i], Saved[i] ? Saved[i]->c_str() : nullptr);
  }
  // A copy would restore the variables a second time, at the end of its own scope.
  TTempVariables(const TTempVariables&) = delete;
  TTempVariables& operator=(const TTempVariables&) = delete;

 private:
  std::vector<std::optional<std::wstring>> Saved;
};

TEST(SystemInfoWin32Test, SerialIsThatOfTheTemporaryFoldersVolume) {
  const auto expected = SerialOfFolder(TempFolder());
  ASSERT_TRUE(expected.has_value());
  const auto serial = CreateSystemInfo()->TempVolumeSerialNumber();
  ASSERT_TRUE(serial.has_value());
  EXPECT_EQ(*serial, *expected);
}

TEST(SystemInfoWin32Test, ComputerNameIsTheSessionsOwn) {
  const std::string expected = Variable("COMPUTERNAME");
  // Without this, an empty expectation could match an empty answer and prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(CreateSystemInfo()->ComputerName(), expected);
}

TEST(SystemInfoWin32Test, IdentificationStringDecodesToThisComputersFacts) {
  auto system = CreateSystemInfo();
  const std::string plain = DecodeText(MachineIdString(*system));
  char serial[9];
  std::snprintf(serial, sizeof serial, "%8.8X",
                static_cast<unsigned>(*SerialOfFolder(TempFolder())));
  EXPECT_EQ(plain, DecodeText(MachineIdPrefix) + "|" + serial + "|0|" + BuildNumber + "|" +
                       Variable("COMPUTERNAME") + "|");
}

// A temporary folder that cannot be reached, or whose path does not fit,
// gives no serial rather than that of some other volume.
TEST(SystemInfoWin32Test, UnreachableTemporaryFolderGivesNoSerial) {
  struct TCase {
    const char* Name;
    std::wstring Folder;
  };
  const TCase cases[] = {
      {"drive that does not exist", L"Q:\\nowhere\\"},
      {"path too long", L"C:\\" + std::wstring(300, L'x') + L"\\"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempVariables temp(c.Folder);
    auto system = CreateSystemInfo();
    EXPECT_EQ(system->TempVolumeSerialNumber(), std::nullopt);
    const std::string plain = DecodeText(MachineIdString(*system));
    EXPECT_NE(plain.find(std::string("|00000000|0|") + BuildNumber + "|"), std::string::npos)
        << plain;
  }
}

}  // namespace
}  // namespace vantorel
