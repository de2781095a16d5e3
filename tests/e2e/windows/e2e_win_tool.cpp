// Helper for the Wine end-to-end tests, run with wine beside the program:
// lists the program's windows as Windows sees them (the hidden main window,
// message boxes with their text, the About window with its client area),
// posts a message to a window, and decodes the stored texts the tests
// compare with. Output is UTF-8, one record a line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/codec.h"
#include "support/fixedtexts.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Line breaks and tabs would break the record format.
std::string Field(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256]{};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024]{};
  GetWindowTextW(window, text, 1024);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM into) {
  if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) return TRUE;
  const std::wstring text = TextOf(child);
  if (text.empty()) return TRUE;
  auto& texts = *reinterpret_cast<std::wstring*>(into);
  if (!texts.empty()) texts += L'\n';
  texts += text;
  return TRUE;
}

// main HWND PID
// box HWND PID VISIBLE TITLE TEXT
// about HWND PID CLIENT-WIDTH CLIENT-HEIGHT CLIENT-X CLIENT-Y TITLE
BOOL CALLBACK ListWindow(HWND window, LPARAM) {
  const std::wstring kind = ClassOf(window);
  const unsigned long long id = reinterpret_cast<uintptr_t>(window);
  const unsigned long process = ProcessOf(window);
  if (kind == L"VantorelMainWindow") {
    std::printf("main\t0x%llx\t%lu\n", id, process);
  } else if (kind == L"#32770") {
    std::wstring texts;
    EnumChildWindows(window, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    std::printf("box\t0x%llx\t%lu\t%d\t%s\t%s\n", id, process, IsWindowVisible(window) ? 1 : 0,
                Field(TextOf(window)).c_str(), Field(texts).c_str());
  } else if (kind == L"VantorelAboutWindow") {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("about\t0x%llx\t%lu\t%ld\t%ld\t%ld\t%ld\t%s\n", id, process, client.right,
                client.bottom, origin.x, origin.y, Field(TextOf(window)).c_str());
  }
  return TRUE;
}

const char* StoredText(const std::string& name) {
  using namespace vantorel;
  if (name == "ProductName") return ProductName;
  if (name == "ProductTitle") return ProductTitle;
  if (name == "InfoText1") return InfoText1;
  if (name == "MakerSiteAddress") return MakerSiteAddress;
  if (name == "HomePageAddress") return HomePageAddress;
  if (name == "DonatePageAddress") return DonatePageAddress;
  if (name == "ContactPageAddress") return ContactPageAddress;
  if (name == "ContactNameKey") return ContactNameKey;
  if (name == "ContactIdKey") return ContactIdKey;
  if (name == "MachineIdPrefix") return MachineIdPrefix;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "windows" && argc == 2) {
    EnumWindows(ListWindow, 0);
    return 0;
  }
  if (command == "idle" && argc == 2) {
    // Keeps the prefix's desktop process, which owns the tray icons, alive
    // between the tests' programs.
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
  }
  if (command == "post" && (argc == 4 || argc == 5)) {
    const auto window = reinterpret_cast<HWND>(std::strtoull(argv[2], nullptr, 0));
    const auto message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    const auto wParam = static_cast<WPARAM>(argc == 5 ? std::strtoull(argv[4], nullptr, 0) : 0);
    return PostMessageW(window, message, wParam, 0) ? 0 : 1;
  }
  // Stored texts are 8-bit text in the ANSI code page, which is what the
  // program logs and hands to the browser; printed as they are.
  if (command == "fixed" && argc == 3) {
    const char* stored = StoredText(argv[2]);
    if (!stored) return 2;
    std::fputs(vantorel::DecodeText(stored).c_str(), stdout);
    return 0;
  }
  if (command == "stored" && argc == 3) {
    const char* stored = StoredText(argv[2]);
    if (!stored) return 2;
    std::fputs(stored, stdout);
    return 0;
  }
  if (command == "decode" && argc == 3) {
    std::fputs(vantorel::DecodeText(argv[2]).c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr,
               "usage: e2e_win_tool windows | idle | post HWND MESSAGE [WPARAM] | fixed NAME | "
               "stored NAME | decode TEXT\n");
  return 2;
}
