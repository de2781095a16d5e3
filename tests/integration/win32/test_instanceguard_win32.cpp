// The guard between real processes: the test program starts itself again
// as a second copy that tries the same guard.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/instanceguard.h"

namespace vantorel {
namespace {

constexpr char ChildFlag[] = "--guard-child";

std::wstring Widen(const std::string& s) {
  return std::wstring(s.begin(), s.end());  // the names here are ASCII
}

std::wstring SelfPath() {
  std::vector<wchar_t> buf(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  return std::wstring(buf.data(), n);
}

// Names of their own per test process, as ctest may run copies side by side.
std::string UniqueName(const char* what) {
  static int serial = 0;
  return std::string("VantorelGuardTest-") + what + "-" + std::to_string(GetCurrentProcessId()) +
         "-" + std::to_string(++serial);
}

// A second copy of this program: tries the guard, tells 'H' (holds it),
// 'E' (another holds it) or 'N' (no guard) on its output, and when given a
// release event keeps what it got until the event is set.
class TChild {
 public:
  explicit TChild(const std::string& name, bool hold) {
    std::wstring command = L"\"" + SelfPath() + L"\" " + Widen(ChildFlag) + L" " + Widen(name);
    if (hold) {
      const std::string release = name + "-release";
      Release = CreateEventW(nullptr, TRUE, FALSE, Widen(release).c_str());
      command += L" " + Widen(release);
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&Read, &write, &inherit, 0)) return;
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
      Process = pi.hProcess;
      CloseHandle(pi.hThread);
    }
    // Only the child's copy may keep the pipe open, so that a child that
    // dies unheard ends the read below.
    CloseHandle(write);
  }
  ~TChild() {
    if (Process != nullptr) {
      if (Release != nullptr) SetEvent(Release);
      if (WaitForSingleObject(Process, 30000) != WAIT_OBJECT_0) TerminateProcess(Process, 99);
      CloseHandle(Process);
    }
    if (Release != nullptr) CloseHandle(Release);
    if (Read != nullptr) CloseHandle(Read);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  // The child's verdict, or '?' when it said nothing.
  char Verdict() {
    char c = '?';
    DWORD n = 0;
    if (Read == nullptr || !ReadFile(Read, &c, 1, &n, nullptr) || n != 1) return '?';
    return c;
  }
  void LetGo() {
    SetEvent(Release);
    WaitForSingleObject(Process, INFINITE);
  }
  void Kill() {
    TerminateProcess(Process, 9);
    WaitForSingleObject(Process, INFINITE);
  }
  bool Started() const { return Process != nullptr; }

 private:
  HANDLE Process = nullptr;
  HANDLE Release = nullptr;
  HANDLE Read = nullptr;
};

int RunChild(int argc, char** argv) {
  if (argc < 3) return 2;
  char verdict = 'N';
  std::unique_ptr<IInstanceGuard> guard;
  try {
    guard = CreateInstanceGuard(argv[2]);
    verdict = guard->AlreadyExists() ? 'E' : 'H';
  } catch (const EInstanceGuardError&) {
  }
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &verdict, 1, &n, nullptr);
  if (argc >= 4) {
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Widen(argv[3]).c_str());
    if (release != nullptr) {
      WaitForSingleObject(release, INFINITE);
      CloseHandle(release);
    }
  }
  return 0;
}

TEST(InstanceGuardWin32Test, SecondProcessSeesTheRunningCopyUntilItEnds) {
  const std::string name = UniqueName("running");
  auto first = CreateInstanceGuard(name);
  ASSERT_FALSE(first->AlreadyExists());
  {
    TChild second(name, false);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Verdict(), 'E');
  }
  first.reset();
  TChild later(name, false);
  EXPECT_EQ(later.Verdict(), 'H');
}

TEST(InstanceGuardWin32Test, GuardOfAKilledCopyIsGone) {
  const std::string name = UniqueName("killed");
  TChild holder(name, true);
  ASSERT_EQ(holder.Verdict(), 'H');
  EXPECT_TRUE(CreateInstanceGuard(name)->AlreadyExists());
  holder.Kill();
  EXPECT_FALSE(CreateInstanceGuard(name)->AlreadyExists());
}

// A duplicate that kept its handle would keep the name alive after the
// running copy ended, and every later start would count as a duplicate.
TEST(InstanceGuardWin32Test, DuplicateKeepsNothingAliveAfterTheRunningCopyEnds) {
  const std::string name = UniqueName("duplicate");
  TChild holder(name, true);
  ASSERT_EQ(holder.Verdict(), 'H');
  const auto duplicate = CreateInstanceGuard(name);
  ASSERT_TRUE(duplicate->AlreadyExists());
  holder.LetGo();
  TChild next(name, false);
  EXPECT_EQ(next.Verdict(), 'H');
}

// An elevated copy's mutex refuses a plain copy: that is a running copy,
// not a failure to start. An empty access list refuses everyone, as the
// elevated copy's refuses the plain one.
TEST(InstanceGuardWin32Test, MutexThatRefusesAccessIsARunningCopy) {
  const std::string name = UniqueName("denied");
  SECURITY_DESCRIPTOR descriptor{};
  ACL acl{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  HANDLE elevated = CreateMutexW(&attributes, TRUE, Widen(name).c_str());
  ASSERT_NE(elevated, nullptr);
  ASSERT_EQ(CreateMutexW(nullptr, TRUE, Widen(name).c_str()), nullptr);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  {
    TChild plain(name, false);
    ASSERT_TRUE(plain.Started());
    EXPECT_EQ(plain.Verdict(), 'E');
  }
  CloseHandle(elevated);
  TChild later(name, false);
  EXPECT_EQ(later.Verdict(), 'H');
}

TEST(InstanceGuardWin32Test, GuardsThatCannotBeCreatedRaiseNamingTheReason) {
  const std::string taken = UniqueName("event");
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, Widen(taken).c_str());
  ASSERT_NE(event, nullptr);
  struct TCase {
    std::string Name;
    std::string Expected;  // part of the message
  };
  const TCase cases[] = {
      {"", "instance name is empty"},
      {std::string("a\0b", 3), "NUL"},
      {taken, "'" + taken + "': the name belongs to another kind of object"},
      {"NoSuchNamespace\\" + UniqueName("path"), "Cannot use the mutex 'NoSuchNamespace\\"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      CreateInstanceGuard(c.Name);
      ADD_FAILURE() << "no error raised";
    } catch (const EInstanceGuardError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
  CloseHandle(event);
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == vantorel::ChildFlag)
    return vantorel::RunChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
