#pragma once
// A modal window's own message loop. It takes every message of the thread,
// so the rest of the program (the tray icon, its menu, the timer) keeps
// working while the window is open.

#include <windows.h>

#include <functional>
#include <span>
#include <utility>

namespace vantorel {

class TModalLoop {
 public:
  // Sees a message before anything else; true swallows it.
  using TMessageHook = std::function<bool(const MSG& message)>;

  // `filter`: the program's own (its Alt+F4 filter); `dialogKeys`: the
  // keys the window takes for itself. Either may be empty.
  TModalLoop(TMessageHook filter, TMessageHook dialogKeys)
      : Filter(std::move(filter)), DialogKeys(std::move(dialogKeys)) {}

  // One message from the queue: the filter, the window's keys, then
  // translated and dispatched.
  void Take(const MSG& message) const;
  // Runs until `open` says the window has gone. A quit request calls
  // `close` and is posted again for the loop outside.
  void Run(const std::function<bool()>& open, const std::function<void()>& close) const;
  // Handles the messages waiting, then returns; a quit request is left for
  // the loop that owns it.
  void ProcessWaiting() const;

 private:
  TMessageHook Filter;
  TMessageHook DialogKeys;
};

// The keys a dialog takes before its controls see them, for a key going to
// `dialog` or a child of it: Esc calls `close`; Tab and Shift+Tab walk the
// enabled `buttons` in their order, showing the focus; Enter clicks the
// focused button. True when the key was taken.
bool DialogKey(const MSG& message, HWND dialog, std::span<const HWND> buttons,
               const std::function<void()>& close);

}  // namespace vantorel
