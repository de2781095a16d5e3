#pragma once
// What the Windows service tests share: a throwaway registry key that is
// removed with everything under it, raw reads and writes that bypass the code
// under test, and .reg fixtures loaded by the system's own reg.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::test {

inline std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// A key path under HKEY_CURRENT_USER\Software no other run uses.
inline std::string UniqueKeyPath(const std::string& what) {
  return "Software\\VantorelTest\\" + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64());
}

inline void DeleteTree(HKEY root, const std::string& path) {
  RegDeleteTreeW(root, Wide(path).c_str());
  RegDeleteKeyW(root, Wide(path).c_str());
}

inline bool RawKeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(path).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

struct TRawValue {
  DWORD Type = REG_NONE;
  std::vector<uint8_t> Data;
};

inline std::optional<TRawValue> RawQuery(HKEY root, const std::string& path,
                                         const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(path).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::nullopt;
  TRawValue value;
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &value.Type, nullptr, &size);
  if (status == ERROR_SUCCESS && size > 0) {
    value.Data.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.Type, value.Data.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

inline void RawSet(HKEY root, const std::string& path, const std::wstring& name, DWORD type,
                   const std::vector<uint8_t>& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// UTF-16 bytes of text, with a terminating NUL when asked.
inline std::vector<uint8_t> Utf16Bytes(const std::wstring& text, bool terminated = true) {
  std::wstring all = text;
  if (terminated) all.push_back(L'\0');
  const auto* bytes = reinterpret_cast<const uint8_t*>(all.data());
  return {bytes, bytes + all.size() * sizeof(wchar_t)};
}

inline std::vector<uint8_t> DWordBytes(uint32_t number) {
  return {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
          static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
}

// A key under HKEY_CURRENT_USER\Software that is gone after the test.
class TThrowawayKey {
 public:
  explicit TThrowawayKey(const std::string& what) : Path(UniqueKeyPath(what)) {}
  ~TThrowawayKey() {
    DeleteTree(HKEY_CURRENT_USER, Path);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\VantorelTest");  // only once empty
  }
  TThrowawayKey(const TThrowawayKey&) = delete;
  TThrowawayKey& operator=(const TThrowawayKey&) = delete;
  const std::string Path;
};

// Takes every right from a key (so that it exists but opens for nobody) and
// gives them back when done, so that the key can be removed.
class TLockedKey {
 public:
  TLockedKey(HKEY root, const std::string& path) : Root(root), Path(path) {
    HKEY key = nullptr;
    Ok = RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                         nullptr) == ERROR_SUCCESS;
    if (!Ok) return;
    Ok = SetDacl(key, false);
    RegCloseKey(key);
  }
  ~TLockedKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(Root, Wide(Path).c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
      SetDacl(key, true);
      RegCloseKey(key);
    }
  }
  TLockedKey(const TLockedKey&) = delete;
  TLockedKey& operator=(const TLockedKey&) = delete;
  bool Ok = false;

 private:
  // An empty access list grants nothing; no list at all grants everything.
  static bool SetDacl(HKEY key, bool open) {
    ACL acl;
    if (!InitializeAcl(&acl, sizeof acl, ACL_REVISION)) return false;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;
    if (!SetSecurityDescriptorDacl(&descriptor, TRUE, open ? nullptr : &acl, FALSE)) return false;
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  }
  HKEY Root;
  std::string Path;
};

inline std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, n);
}

// Runs a command line and gives its exit code, or -1 when it did not start.
inline long RunAndWait(const std::wstring& commandLine) {
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

// Loads a .reg text (regedit syntax, version 5 header added) with reg.exe.
inline void ImportReg(const std::wstring& body) {
  const std::wstring file =
      TempFolder() + L"vantorel-fixture-" + std::to_wstring(GetCurrentProcessId()) + L".reg";
  {
    std::ofstream out(file.c_str(), std::ios::binary);
    const std::wstring text = L"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n" + body;
    out.write(reinterpret_cast<const char*>(text.data()),
              static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
  }
  const long code = RunAndWait(L"reg.exe import \"" + file + L"\"");
  DeleteFileW(file.c_str());
  ASSERT_EQ(code, 0) << "reg.exe import failed";
}

// A backslash and a double quote escaped for a .reg string.
inline std::wstring RegQuoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

}  // namespace vantorel::test
