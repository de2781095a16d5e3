#pragma once
// The Windows side of the environment that registered commands see:
// variable references as the system expands them, and the two folders where
// a program named without one is looked for. Text is in the ANSI code page.
#include <string>

namespace vantorel {

// %NAME% references expanded by the system, however long the result;
// the text unchanged when the system cannot expand it.
std::string ExpandEnvironmentText(const std::string& text);

// The system folder ("...\system32") and the Windows folder, without a
// trailing backslash; empty when the system cannot tell.
std::string SystemFolder();
std::string WindowsFolder();

}  // namespace vantorel
