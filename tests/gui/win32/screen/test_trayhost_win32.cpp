// The Win32 host's tray icon against a notification area that is slow to
// answer, as at logon, or that lost the icon: the icon is added again until
// the shell has it, and an icon already there is taken as it is.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/win32/trayhost.h"
#include "host_fakes.h"

namespace vantorel {
namespace {

struct TCall {
  DWORD What;
  bool Taken;
  std::wstring Tip;
};

// A notification area that leaves the first calls unanswered, as a shell
// that is still starting does; an add may time out after it took the icon.
class TFakeShell {
 public:
  int Unanswered = 0;
  bool AddTimesOut = false;
  bool KnowsVersion4 = true;
  bool HasIcon = false;
  std::vector<TCall> Calls;
  // Run inside the next call, as sent messages reach a program that waits
  // for the shell's answer.
  std::function<void()> During;

  TNotifyIcon Seam() {
    return [this](DWORD what, NOTIFYICONDATAW& data) { return Take(what, data); };
  }
  // The calls as "add", "modify" or "delete", each taken or refused; with
  // untilShown, up to the first one taken.
  std::vector<std::string> Story(bool untilShown = false) const {
    std::vector<std::string> story;
    for (const TCall& call : Calls) {
      const char* name = call.What == NIM_ADD          ? "add"
                         : call.What == NIM_MODIFY     ? "modify"
                         : call.What == NIM_DELETE     ? "delete"
                         : call.What == NIM_SETVERSION ? "version"
                                                       : "other";
      story.push_back(std::string(name) + (call.Taken ? " taken" : " refused"));
      if (untilShown && call.Taken) break;
    }
    return story;
  }
  bool Shown() const {
    for (const TCall& call : Calls)
      if (call.Taken && (call.What == NIM_ADD || call.What == NIM_MODIFY)) return true;
    return false;
  }

 private:
  bool Take(DWORD what, NOTIFYICONDATAW& data) {
    if (During) std::exchange(During, nullptr)();
    bool taken = false;
    if (Unanswered > 0) {
      --Unanswered;
    } else if (what == NIM_ADD) {
      taken = !HasIcon && !AddTimesOut;
      HasIcon = true;
      AddTimesOut = false;
    } else if (what == NIM_MODIFY) {
      taken = HasIcon;
    } else if (what == NIM_SETVERSION) {
      taken = HasIcon && KnowsVersion4 && data.uVersion == NOTIFYICON_VERSION_4;
    } else if (what == NIM_DELETE) {
      taken = HasIcon;
      HasIcon = false;
    }
    Calls.push_back({what, taken, data.szTip});
    return taken;
  }
};

// Runs the thread's messages (the host's timers among them) until `done`,
// for at most `limitMs`.
void PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < limitMs) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

constexpr DWORD Generous = 30000;

struct TShellCase {
  const char* Name;
  int Unanswered;
  bool AddTimesOut;
  std::vector<std::string> Story;  // up to the icon being shown
};

class TrayHostShell : public ::testing::TestWithParam<TShellCase> {
 protected:
  testing::TServiceFakes Fakes;
  TFakeShell Shell;
};

TEST_P(TrayHostShell, IconIsAddedOnceTheShellAnswersAndThenOnlyModified) {
  Shell.Unanswered = GetParam().Unanswered;
  Shell.AddTimesOut = GetParam().AddTimesOut;
  TWin32Host host(Fakes.Services(), GetModuleHandleW(nullptr), Shell.Seam());
  host.Start();
  PumpUntil([&] { return Shell.Shown(); }, Generous);
  EXPECT_EQ(Shell.Story(true), GetParam().Story);
  ASSERT_TRUE(Shell.Shown());
  // The icon shows the hint of now, also when it was set while there was
  // no icon yet.
  EXPECT_EQ(Shell.Calls.back().Tip, L"Vantorel (active)");

  // Shown: changes are modifies, and no try to add comes any more.
  Shell.Calls.clear();
  host.SetHint("Vantorel (paused)");
  PumpUntil([] { return false; }, 1200);
  EXPECT_EQ(Shell.Story(), std::vector<std::string>{"modify taken"});
}

const TShellCase ShellCases[] = {
    {"AnswersAtOnce", 0, false, {"add taken"}},
    // Each try is an add, then a modify that would find an icon that came
    // after all.
    {"SlowAtLogon",
     4,
     false,
     {"add refused", "modify refused", "add refused", "modify refused", "add taken"}},
    {"AddTimedOutButTookTheIcon", 0, true, {"add refused", "modify taken"}},
};
INSTANTIATE_TEST_SUITE_P(All, TrayHostShell, ::testing::ValuesIn(ShellCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TrayHostShellLost, IconComesBackWhenTheShellRestartsOrLostIt) {
  testing::TServiceFakes fakes;
  TFakeShell shell;
  TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
  host.Start();
  ASSERT_TRUE(shell.Shown());

  // The shell restarted and says so.
  shell.HasIcon = false;
  shell.Calls.clear();
  SendMessageW(host.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(shell.Story(true), std::vector<std::string>{"add taken"});

  // The shell lost the icon without a word: the next change adds it again.
  shell.HasIcon = false;
  shell.Calls.clear();
  host.SetHint("Vantorel (paused)");
  EXPECT_EQ(shell.Story(true), (std::vector<std::string>{"modify refused", "add taken"}));
}

TEST(TrayHostShellLost, EndRemovesOnlyAnIconTheShellHas) {
  testing::TServiceFakes fakes;
  TFakeShell shell;
  shell.Unanswered = 1000;
  {
    TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
    host.Start();
  }
  for (const TCall& call : shell.Calls) EXPECT_NE(call.What, static_cast<DWORD>(NIM_DELETE));
  shell.Unanswered = 0;
  shell.Calls.clear();
  {
    TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
    host.Start();
  }
  EXPECT_EQ(shell.Story(), (std::vector<std::string>{"add taken", "version taken", "modify taken",
                                                     "modify taken", "delete taken"}));
}

// What a click or the keyboard on the icon does, as the shell tells it:
// with version 4 (the keyboard's Enter apart, the icon's place with the
// menu's request) or without (the mouse's own messages).
struct TNotifyCase {
  const char* Name;
  bool KnowsVersion4;
  UINT Event;
  bool Resumes;
};

class TrayHostNotify : public ::testing::TestWithParam<TNotifyCase> {};

TEST_P(TrayHostNotify, ClickAndKeyboardResumeAPausedGauge) {
  const TNotifyCase& c = GetParam();
  testing::TServiceFakes fakes;
  TFakeShell shell;
  shell.KnowsVersion4 = c.KnowsVersion4;
  TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
  host.Start();
  host.SetEnabled(false);  // as the Pause command leaves it
  const LPARAM lParam = c.KnowsVersion4 ? MAKELPARAM(c.Event, 1) : static_cast<LPARAM>(c.Event);
  SendMessageW(host.Window(), TrayCallbackMessage, MAKEWPARAM(40, 50), lParam);
  EXPECT_EQ(host.Enabled(), c.Resumes);
}

const TNotifyCase NotifyCases[] = {
    {"Version4Select", true, NIN_SELECT, true},
    {"Version4KeySelect", true, NIN_KEYSELECT, true},
    {"Version4MouseUpAloneDoesNothing", true, WM_LBUTTONUP, false},
    {"OldShellMouseUp", false, WM_LBUTTONUP, true},
    {"OldShellKnowsNoSelect", false, NIN_SELECT, false},
};
INSTANTIATE_TEST_SUITE_P(All, TrayHostNotify, ::testing::ValuesIn(NotifyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The menu asked for from the keyboard opens at the icon's place that the
// shell gives, wherever the mouse pointer is.
RECT OpenedMenu;
TEST(TrayHostMenu, KeyboardMenuOpensAtTheIcon) {
  testing::TServiceFakes fakes;
  TFakeShell shell;
  TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
  host.Start();
  SetCursorPos(5, 5);
  OpenedMenu = RECT{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND menu = FindWindowW(L"#32768", nullptr); menu && IsWindowVisible(menu)) {
      GetWindowRect(menu, &OpenedMenu);
      EndMenu();
    }
  });
  SendMessageW(host.Window(), TrayCallbackMessage, MAKEWPARAM(600, 500),
               MAKELPARAM(WM_CONTEXTMENU, 1));
  KillTimer(nullptr, timer);
  EXPECT_EQ(OpenedMenu.left, 600);
  EXPECT_TRUE(OpenedMenu.top == 500 || OpenedMenu.bottom == 500)
      << OpenedMenu.top << ".." << OpenedMenu.bottom;
}

// The session's messages as Windows sends them to the hidden window: a
// log-off that another program cancels, one that goes on, and the Restart
// Manager closing this program alone (an installer replacing it).
struct TSessionCase {
  const char* Name;
  bool Paused;          // the user had paused the gauge
  WPARAM Ends;          // WM_ENDSESSION's wParam
  LPARAM Reason;        // lParam of both messages
  bool GaugeRunsAfter;  // false: stays off
  bool LoopEnds;
};

class TrayHostSession : public ::testing::TestWithParam<TSessionCase> {};

TEST_P(TrayHostSession, EndsOrKeepsTheProgramAsTheSessionSays) {
  const TSessionCase& c = GetParam();
  testing::TServiceFakes fakes;
  bool released = false;
  THostServices services = fakes.Services();
  services.Form.CreateInstanceGuard = [&](const std::string&) {
    return std::make_unique<testing::TFakeGuard>(false, &released);
  };
  TFakeShell shell;
  auto host =
      std::make_unique<TWin32Host>(std::move(services), GetModuleHandleW(nullptr), shell.Seam());
  host->Start();
  ASSERT_TRUE(host->Enabled());
  // The Pause command leaves the timer off, as this does.
  if (c.Paused) host->SetEnabled(false);

  // Twice, as the system may ask more than once before it decides.
  EXPECT_EQ(SendMessageW(host->Window(), WM_QUERYENDSESSION, 0, c.Reason), TRUE);
  EXPECT_EQ(SendMessageW(host->Window(), WM_QUERYENDSESSION, 0, c.Reason), TRUE);
  EXPECT_FALSE(host->Enabled());
  SendMessageW(host->Window(), WM_ENDSESSION, c.Ends, c.Reason);
  EXPECT_EQ(host->Enabled(), c.GaugeRunsAfter);

  if (c.LoopEnds) {
    // The loop ends by itself, with status 0, and the form lives as long as
    // the loop: the guard is released only when the host goes.
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "nothing ends the loop";
    EXPECT_EQ(host->Run(), 0);
    if (c.Reason & ENDSESSION_CLOSEAPP) {
      EXPECT_FALSE(released);
    }
  } else {
    MSG message;
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) quit |= message.message == WM_QUIT;
    EXPECT_FALSE(quit) << "the program ends although the session goes on";
    EXPECT_FALSE(released);
  }
  host.reset();
  EXPECT_TRUE(released);
  EXPECT_FALSE(shell.HasIcon) << "the icon outlived the program";
}

// The session's end may come while the start-up waits for the shell: the
// start-up goes on over a finished window logic, and the loop still ends.
TEST(TrayHostSessionEarly, SessionEndDuringStartUpEndsTheLoop) {
  for (const LPARAM reason : {LPARAM{0}, LPARAM{ENDSESSION_CLOSEAPP}}) {
    SCOPED_TRACE(reason);
    testing::TServiceFakes fakes;
    TFakeShell shell;
    TWin32Host host(fakes.Services(), GetModuleHandleW(nullptr), shell.Seam());
    shell.During = [&] {
      SendMessageW(host.Window(), WM_QUERYENDSESSION, 0, reason);
      SendMessageW(host.Window(), WM_ENDSESSION, TRUE, reason);
    };
    host.Start();
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "nothing ends the loop";
    EXPECT_EQ(host.Run(), 0);
  }
}

const TSessionCase SessionCases[] = {
    {"LogOffCancelledResumesARunningGauge", false, FALSE, 0, true, false},
    {"LogOffCancelledKeepsAPausedGaugePaused", true, FALSE, 0, false, false},
    {"LogOffEndsTheProgram", false, TRUE, ENDSESSION_LOGOFF, false, true},
    {"ShutdownEndsTheProgram", false, TRUE, 0, false, true},
    {"RestartManagerEndsTheProgramThroughTheLoop", false, TRUE, ENDSESSION_CLOSEAPP, false, true},
    {"RestartManagerEndsAPausedProgram", true, TRUE, ENDSESSION_CLOSEAPP, false, true},
};
INSTANTIATE_TEST_SUITE_P(All, TrayHostSession, ::testing::ValuesIn(SessionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantorel
