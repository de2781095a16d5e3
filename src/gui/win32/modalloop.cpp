/*
 * Pumps the thread's messages for a modal window and moves the focus among its buttons by key. Run
 * waits for messages, ProcessWaiting drains those queued, and both pass them to Take, where either
 * hook can stop one before dispatch. DialogKey keeps no state and reads the focus afresh.
 */
#include "gui/win32/modalloop.h"

#include <cstddef>

namespace vantorel {

void TModalLoop::Take(const MSG& message) const {
  if (Filter && Filter(message)) return;
  if (DialogKeys && DialogKeys(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TModalLoop::Run(const std::function<bool()>& open, const std::function<void()>& close) const {
  MSG message;
  while (open()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // On failure there is no valid message to dispatch; the loop ends without calling `close`.
    if (got == -1) break;
    if (got == 0) {
      // The program ends: the window goes, and the loop outside gets the
      // request too.
      close();
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Take(message);
  }
}

void TModalLoop::ProcessWaiting() const {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Returning at once matters: another peek would fetch the quit just posted, and this loop
      // would never end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Take(message);
  }
}

bool DialogKey(const MSG& message, HWND dialog, std::span<const HWND> buttons,
               const std::function<void()>& close) {
  if (dialog == nullptr || message.message != WM_KEYDOWN) return false;
  if (message.hwnd != dialog && !IsChild(dialog, message.hwnd)) return false;
  const size_t count = buttons.size();
  switch (message.wParam) {
    case VK_ESCAPE:
      close();
      return true;
    case VK_TAB: {
      if (count == 0) return true;
      const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const HWND focus = GetFocus();
      // From outside the buttons, the first step lands on the first (or,
      // backwards, the last).
      size_t at = back ? 0 : count - 1;
      for (size_t i = 0; i < count; ++i)
        if (buttons[i] == focus) at = i;
      for (size_t step = 1; step <= count; ++step) {
        // With three buttons and focus outside, Tab gives (2 + 1) % 3 = 0 and Shift+Tab (0 + 3 -
        // 1) % 3 = 2. Adding `count - step` keeps the unsigned sum from wrapping below zero.
        const HWND next = buttons[(at + (back ? count - step : step)) % count];
        if (IsWindowEnabled(next)) {
          // Keyboard use shows where the focus is; a mouse click does not.
          SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
          SetFocus(next);
          break;
        }
      }
      return true;
    }
    case VK_RETURN: {
      const HWND focus = GetFocus();
      for (HWND button : buttons)
        if (button == focus) {
          SendMessageW(button, BM_CLICK, 0, 0);
          return true;
        }
      // Not taken, so Enter still reaches whichever control has the focus.
      return false;
    }
    default:
      return false;
  }
}

}  // namespace vantorel
