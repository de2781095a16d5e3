// Blur and glass through the desktop window manager's library, on real
// windows. Under Wine the library is there but answers E_NOTIMPL to the
// blur, so the About window keeps its glass look: only a missing service
// (-1) gives the flat one. A copy of this program started without the
// library shows that case.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "about/aboutform.h"
#include "fake_systeminfo.h"
#include "platform/blur.h"
#include "platform/sysinfo.h"
#include "platform/win32/blur.h"

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

constexpr char ChildFlag[] = "--blur-child";
constexpr int32_t NotImplemented = static_cast<int32_t>(0x80004001);  // E_NOTIMPL
constexpr int32_t CompositionDisabled = static_cast<int32_t>(0x80263001u);

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class TWindow {
 public:
  TWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VantorelBlurTest";
    RegisterClassW(&wc);
    Handle = CreateWindowExW(0, wc.lpszClassName, L"Vantorel", WS_OVERLAPPEDWINDOW, 0, 0, 400, 170,
                             nullptr, nullptr, wc.hInstance, nullptr);
    // Without a display (the tests' Wine has none) only a message-only
    // window can be made; it is a real window all the same.
    if (Handle == nullptr)
      Handle = CreateWindowExW(0, wc.lpszClassName, L"Vantorel", 0, 0, 0, 400, 170, HWND_MESSAGE,
                               nullptr, wc.hInstance, nullptr);
  }
  ~TWindow() {
    if (Handle != nullptr) DestroyWindow(Handle);
  }
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  uint64_t Id() const { return reinterpret_cast<uintptr_t>(Handle); }
  HWND Handle;
};

// The About window's show step with the real blur call.
TAboutForm ShownAboutForm(ISystemInfo& system, uint64_t windowId) {
  TAboutForm form(
      system, [](const std::string&) { return true; }, [] {}, EnableBlurBehind);
  form.FormShow(windowId, TAboutForm::ClientWidth);
  return form;
}

int RunChild() {
  // Without the library: report the status and the look taken.
  TWindow window;
  TFakeSystemInfo system{std::nullopt, std::nullopt};
  const TAboutForm form = ShownAboutForm(system, window.Id());
  const int32_t extend = ExtendFrameIntoClientArea(window.Id(), 50, 0, 50, 25);
  const bool flat = form.BlurStatus == BlurServiceMissing && extend == BlurServiceMissing &&
                    form.Color == TAboutForm::FlatColor && !form.GlassFrame &&
                    !form.GoldPanelVisible;
  return flat ? 0 : 1;
}

TEST(BlurWin32Test, StatusComesFromTheWindowManager) {
  TWindow window;
  ASSERT_NE(window.Handle, nullptr);
  const TBlurRegion region{50, 0, 350, 50};
  const int32_t status =
      EnableBlurBehind(window.Id(), true, region, false, BlurBehindEnable | BlurBehindRegion);
  const int32_t extend = ExtendFrameIntoClientArea(window.Id(), 50, 0, 50, 25);
  if (UnderWine()) {
    // Wine refuses the blur but takes the frame margins.
    EXPECT_EQ(status, NotImplemented);
    EXPECT_EQ(extend, 0);
  } else {
    EXPECT_NE(status, BlurServiceMissing);
    EXPECT_NE(extend, BlurServiceMissing);
  }
}

// The glass frame reaches in only while the desktop composes windows: a
// window manager that takes the margins without composing (Wine's) would
// otherwise leave the margins black. Switching the frame off always passes.
TEST(BlurWin32Test, GlassFrameOnlyWhileTheDesktopComposes) {
  TWindow window;
  ASSERT_NE(window.Handle, nullptr);
  using TIsComposing = HRESULT(WINAPI*)(BOOL*);
  HMODULE library = LoadLibraryW(L"dwmapi.dll");
  ASSERT_NE(library, nullptr);
  const auto isComposing = reinterpret_cast<TIsComposing>(
      reinterpret_cast<void*>(GetProcAddress(library, "DwmIsCompositionEnabled")));
  BOOL composing = FALSE;
  const bool glass = isComposing != nullptr && SUCCEEDED(isComposing(&composing)) && composing;
  FreeLibrary(library);
  if (UnderWine()) {
    EXPECT_FALSE(glass) << "Wine composes nothing";
  }

  const int32_t status = ExtendGlassFrame(window.Id(), 50, 0, 50, 25);
  if (glass) {
    EXPECT_EQ(status, ExtendFrameIntoClientArea(window.Id(), 50, 0, 50, 25));
  } else {
    EXPECT_EQ(status, CompositionDisabled);
  }
  EXPECT_EQ(ExtendGlassFrame(window.Id(), 0, 0, 0, 0),
            ExtendFrameIntoClientArea(window.Id(), 0, 0, 0, 0));
  if (UnderWine()) {
    EXPECT_EQ(ExtendGlassFrame(window.Id(), 0, 0, 0, 0), 0);
  }
}

// The service exists, so even a refused request keeps the glass look.
TEST(BlurWin32Test, AboutWindowKeepsGlassWhenTheServiceAnswers) {
  TWindow window;
  TFakeSystemInfo system{std::nullopt, std::nullopt};
  const TAboutForm form = ShownAboutForm(system, window.Id());
  EXPECT_NE(form.BlurStatus, BlurServiceMissing);
  EXPECT_EQ(form.Color, TAboutForm::GlassColor);
  EXPECT_TRUE(form.GlassFrame);
  EXPECT_TRUE(form.GoldPanelVisible);
}

TEST(BlurWin32Test, GoneWindowFailsTheRequestWithoutCrashing) {
  HWND gone = nullptr;
  {
    TWindow window;
    gone = window.Handle;
  }
  const int32_t status = EnableBlurBehind(reinterpret_cast<uintptr_t>(gone), true,
                                          TBlurRegion{0, 0, 10, 10}, false, BlurBehindEnable);
  EXPECT_NE(status, 0);
}

// Wine can switch a library off for one program by its file name: a copy
// of this program under a name of its own then finds no window manager and
// must take the flat look.
TEST(BlurWin32Test, WithoutTheLibraryTheStatusIsMissingAndTheLookFlat) {
  if (!UnderWine()) GTEST_SKIP() << "only Wine can hide a system library";
  std::vector<wchar_t> self(32768);
  GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring name = L"vantorel-nodwm-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const std::wstring copy = std::wstring(temp) + name;
  ASSERT_TRUE(CopyFileW(self.data(), copy.c_str(), FALSE));
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\DllOverrides";
  HKEY overrides = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &overrides, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(overrides, L"dwmapi", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""),
                 sizeof(wchar_t));
  RegCloseKey(overrides);

  std::wstring command = L"\"" + copy + L"\" " + L"--blur-child";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &si, &pi);
  DWORD code = 99;
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Wine\\AppDefaults\\" + name).c_str());
  DeleteFileW(copy.c_str());
  ASSERT_TRUE(started);
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == vantorel::ChildFlag) return vantorel::RunChild();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
