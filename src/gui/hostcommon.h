#pragma once
// What the hosts of both renderers do alike, in plain C++: each host only
// turns these texts into its toolkit's and back. Text is UTF-16, as both
// toolkits hold it.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "gui/hostservices.h"

namespace vantorel {

// Throws std::invalid_argument naming the first service the host needs and
// `services` lacks. Hosts check when they are made, not when the About
// window first opens, far from the cause.
void CheckHostServices(const THostServices& services);

// The message of the exception being handled; call it inside a catch block.
// Anything not derived from std::exception is an "Unknown error".
std::string CurrentErrorMessage();

// An error line for whoever reads the program's error output, flushed at
// once: the program may be ended at any moment after.
void PrintErrorLine(std::FILE* to, const std::string& text);

// Error messages end with a full stop, whoever raised them.
std::u16string WithFullStop(std::u16string text);

// The longest hint a notification area takes: Windows' 128 units, less the
// terminating zero. The Linux tray keeps to it too.
inline constexpr std::size_t MaxTrayHintLength = 127;

// The tray icon's hint as the notification area shows it: lines broken by a
// line feed alone (a CR LF would show as two breaks or a box), then cut to
// MaxTrayHintLength units.
std::u16string TrayHint(std::u16string hint);

// The error boxes open now, by their text. A failure on every tick must not
// pile up boxes: while a box shows a message, the same message opens none.
class TOpenErrorBoxes {
 public:
  // The text to show for `message`, with its full stop; nothing when a box
  // shows that text already. The text counts as open until Close.
  std::optional<std::u16string> Open(std::u16string message);
  void Close(const std::u16string& text);
  bool IsOpen(const std::u16string& text) const { return Texts.contains(text); }

 private:
  std::set<std::u16string> Texts;
};

}  // namespace vantorel
