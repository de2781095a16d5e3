#pragma once
// Fakes of the window system and the services around TMainForm. Every call
// that matters for ordering is recorded in one shared journal.

#include <cerrno>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/mainform.h"
#include "fake_autostart.h"
#include "memory_registry.h"

namespace vantorel::testing {

using TJournal = std::vector<std::string>;

class TFakeHost : public IMainWindowHost {
 public:
  explicit TFakeHost(TJournal& journal) : Journal(journal) {}
  void PostFormMessage(TWindowMessage message) override {
    Journal.push_back("post " + std::to_string(static_cast<unsigned>(message)));
    Queue.push_back(message);
  }
  void ShowMessage(const std::string& text) override {
    Journal.push_back("message " + text);
    Messages.push_back(text);
  }
  void ShowNotice(const std::string& text) override {
    Journal.push_back("notice " + text);
    Notices.push_back(text);
  }
  void ShowErrorBox(const std::string& text) override {
    Journal.push_back("error box " + text);
    Errors.push_back("box " + text);
  }
  void PrintError(const std::string& text) override {
    Journal.push_back("stderr " + text);
    Errors.push_back("stderr " + text);
  }
  void SetHintSettings(unsigned color, int hidePause, int pause) override {
    Journal.push_back("hint settings " + std::to_string(color) + " " + std::to_string(hidePause) +
                      " " + std::to_string(pause));
  }
  void InstallAppMessageHook() override { Journal.push_back("hook"); }
  void ShowAbout() override {
    Journal.push_back("about");
    if (OnAbout) OnAbout();
  }
  void Terminate(int exitCode) override {
    Journal.push_back("terminate " + std::to_string(exitCode));
    Terminated = true;
    ExitCode = exitCode;
  }
  // Runs the posted messages the way the message loop would.
  void RunQueue(TMainForm& form) {
    while (!Queue.empty()) {
      const TWindowMessage message = Queue.front();
      Queue.pop_front();
      form.Dispatch(message);
    }
  }

  TJournal& Journal;
  std::deque<TWindowMessage> Queue;
  std::vector<std::string> Messages;
  std::vector<std::string> Notices;
  std::vector<std::string> Errors;  // "box <text>" or "stderr <text>"
  std::function<void()> OnAbout;
  bool Terminated = false;
  int ExitCode = -1;
};

class TFakeTray : public ITrayIcon {
 public:
  explicit TFakeTray(TJournal& journal) : Journal(journal) {}
  void Show() override {
    Journal.push_back("tray show");
    Shown = true;
  }
  int ImageIndex() const override { return Index; }
  void SetImageIndex(int index) override {
    Index = index;
    ++ImageChanges;
  }
  void SetHint(const std::string& hint) override {
    Journal.push_back("tray hint " + hint);
    Hint = hint;
  }
  TJournal& Journal;
  int Index = 0;
  int ImageChanges = 0;
  std::string Hint;
  bool Shown = false;
};

class TFakeTimer : public ITimer {
 public:
  explicit TFakeTimer(TJournal& journal) : Journal(journal) {}
  bool Enabled() const override { return On; }
  void SetEnabled(bool enabled) override {
    Journal.push_back(enabled ? "timer on" : "timer off");
    On = enabled;
  }
  TJournal& Journal;
  bool On = false;
};

// Plays back one list of per-instance loads per sample; the last instance of
// each list is the total.
class TScriptedSampler : public ILoadSampler {
 public:
  void SampleProcessors() override {
    ++Samples;
    if (!Error.empty()) throw std::runtime_error(Error);
    if (!Script.empty()) {
      Current = Script.front();
      Script.pop_front();
    }
  }
  int32_t ProcessorCount() override { return static_cast<int32_t>(Current.size()); }
  double ProcessorLoad(int32_t index) override {
    Reads.push_back(index);
    return Current.at(static_cast<size_t>(index));
  }
  std::deque<std::vector<double>> Script;
  std::vector<double> Current;
  std::vector<int32_t> Reads;
  std::string Error;
  int Samples = 0;
};

class TFakeTone : public ITone {
 public:
  // Records each step of an accepted alert as "beep <Hz> <ms>" or
  // "sleep <ms>"; Busy makes the service drop alerts.
  bool Play(const std::vector<TToneStep>& alert) override {
    ++Alerts;
    if (Busy) return false;
    for (const TToneStep& step : alert) {
      if (step.Frequency == 0)
        Calls.push_back("sleep " + std::to_string(step.DurationMs));
      else
        Calls.push_back("beep " + std::to_string(step.Frequency) + " " +
                        std::to_string(step.DurationMs));
    }
    return true;
  }
  // Failure is handed out once, as the real services do.
  std::string TakeFailure() override {
    ++FailureQueries;
    return std::exchange(Failure, std::string());
  }
  std::vector<std::string> Calls;
  int Alerts = 0;
  int FailureQueries = 0;
  bool Busy = false;
  std::string Failure;
};

// The window logic's tests write real log files through the system's own
// service (it needs nothing but the C library or kernel32); its checks on
// the path are tested with the service itself.
class TStdioLogFiles : public ILogFileService {
 public:
  TOpenedLogFile OpenForAppend(const std::string& path) override {
    return Service->OpenForAppend(path);
  }

 private:
  std::unique_ptr<ILogFileService> Service = CreateLogFileService();
};

class TFakeGuard : public IInstanceGuard {
 public:
  explicit TFakeGuard(bool exists, bool* released) : Exists(exists), Released(released) {}
  ~TFakeGuard() override {
    if (Released) *Released = true;
  }
  bool AlreadyExists() const override { return Exists; }
  bool Exists;
  bool* Released;
};

}  // namespace vantorel::testing
