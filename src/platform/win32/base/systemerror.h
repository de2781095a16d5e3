#pragma once
// Windows error codes in the system's own words, for messages to the user.
#include <windows.h>

#include <string>

namespace vantorel {

// FormatMessage's text for code, in the user's language and the program's
// 8-bit text, without its closing full stop; "system error" where the
// system has no words for it.
std::string SystemErrorText(DWORD code);

}  // namespace vantorel
