#pragma once
// Resource numbers shared by vantorel.rc and the code.

// The application icon: the first icon of the file, so the shell shows it.
#define IDI_VANTOREL 1
