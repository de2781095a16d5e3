#pragma once
// What the window logic needs of its renderer (the window system) and of the
// load sampler, with the numbers they exchange. Names are our own, so that a
// renderer may include the window system's headers beside this one.

#include <cstdint>
#include <string>

namespace vantorel {

// The window messages the window logic posts to itself and filters, numbered
// as the Windows message loop numbers them.
enum class TWindowMessage : unsigned {
  SysKeyDown = 260,
  CloseRequest = 0x0400 + 1,  // 1025: the first private message number plus one
  BusyBeep = 0x0400 + 2,      // 1026
  SoundProblem = 0x0400 + 3,  // 1027: tell why the busy alert was not heard
};

// Virtual key codes the key filter knows, as Windows numbers them.
enum class TVirtualKey : uint64_t {
  F4 = 115,
};

// The pictures of the menu's image list, by index.
enum TMenuImageIndex : int {
  PauseMenuImage = 0,
  PlayMenuImage = 1,
  WarningMenuImage = 2,
  SaveMenuImage = 3,
  StartAtLoginMenuImage = 4,
  ExitMenuImage = 5,
  AboutMenuImage = 6,
};
inline constexpr int MenuImageCount = 7;
// Not a picture: the item is drawn without one.
inline constexpr int NoMenuImage = -1;

class ITrayIcon {
 public:
  virtual ~ITrayIcon() = default;
  // Puts the icon into the notification area; until then it is not there.
  virtual void Show() = 0;
  virtual int ImageIndex() const = 0;
  // Shows that image of the tray images at once.
  virtual void SetImageIndex(int index) = 0;
  // CR LF starts a second line.
  virtual void SetHint(const std::string& hint) = 0;
};

class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class ILoadSampler {
 public:
  virtual ~ILoadSampler() = default;
  virtual void SampleProcessors() = 0;
  virtual int32_t ProcessorCount() = 0;
  virtual double ProcessorLoad(int32_t index) = 0;
};

// What the window needs of the window system.
class IMainWindowHost {
 public:
  virtual ~IMainWindowHost() = default;
  // Queued on the GUI thread; handled after the current handler returns.
  virtual void PostFormMessage(TWindowMessage message) = 0;
  // Modal box with an OK button, captioned with the application title.
  virtual void ShowMessage(const std::string& text) = 0;
  // An information box with an OK button, captioned with the application
  // title; the program goes on while it is open. While a box shows a text,
  // the same text opens none.
  virtual void ShowNotice(const std::string& text) = 0;
  // The error box (stop icon), modal: returns once it is dismissed.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // One line on the error output, for failures no window is waiting for.
  virtual void PrintError(const std::string& text) = 0;
  virtual void SetHintSettings(unsigned color, int hidePause, int pause) = 0;
  // From now on every key message passes AppMessage first.
  virtual void InstallAppMessageHook() = 0;
  // Modal About window owned by the main window; returns when it closes.
  virtual void ShowAbout() = 0;
  // Ends the message loop (the close was allowed); the program then ends
  // with exitCode.
  virtual void Terminate(int exitCode) = 0;
};

// The renderer's parts that the window logic drives; all three are needed.
struct TMainFormView {
  IMainWindowHost* Host = nullptr;
  ITrayIcon* TrayIcon = nullptr;
  ITimer* CpuTimer = nullptr;
};

}  // namespace vantorel
