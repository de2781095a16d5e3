// Helper for the Wine end-to-end tests, run with wine beside the program:
// lists the program's windows as Windows sees them (the hidden main window,
// message boxes with their text, the About window with its client area),
// posts a message to a window, and decodes the stored texts the tests
// compare with. For the installer's tests it reads what Windows itself
// reads: a shortcut, a program's version record, the user's folders and
// Windows Installer's list of installed products. Output is UTF-8, one
// record a line.
// clang-format off
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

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

std::wstring WideArgument(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  return out;
}

// target TARGET / arguments ARGS / folder WORKING-FOLDER / icon FILE,INDEX /
// description TEXT, as the shell reads them from a .lnk file.
int PrintShortcut(const std::wstring& path) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  int result = 1;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
    wchar_t text[INFOTIPSIZE]{};
    int index = 0;
    link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
    std::printf("target\t%s\n", Field(text).c_str());
    text[0] = 0;
    link->GetArguments(text, INFOTIPSIZE);
    std::printf("arguments\t%s\n", Field(text).c_str());
    text[0] = 0;
    link->GetWorkingDirectory(text, MAX_PATH);
    std::printf("folder\t%s\n", Field(text).c_str());
    text[0] = 0;
    link->GetIconLocation(text, MAX_PATH, &index);
    std::printf("icon\t%s,%d\n", Field(text).c_str(), index);
    text[0] = 0;
    link->GetDescription(text, INFOTIPSIZE);
    std::printf("description\t%s\n", Field(text).c_str());
    result = 0;
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return result;
}

// The fixed file version of a program's version record: "2.7.0.0".
int PrintFileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return 1;
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
    return 1;
  std::printf("%u.%u.%u.%u\n", unsigned{HIWORD(info->dwFileVersionMS)},
              unsigned{LOWORD(info->dwFileVersionMS)}, unsigned{HIWORD(info->dwFileVersionLS)},
              unsigned{LOWORD(info->dwFileVersionLS)});
  return 0;
}

// LOCALAPPDATA, the Start menu's Programs folder and APPDATA of this user.
int PrintFolders() {
  const struct {
    const char* Name;
    int Id;
  } folders[] = {{"localappdata", CSIDL_LOCAL_APPDATA},
                 {"programs", CSIDL_PROGRAMS},
                 {"appdata", CSIDL_APPDATA}};
  for (const auto& folder : folders) {
    wchar_t path[MAX_PATH]{};
    if (FAILED(SHGetFolderPathW(nullptr, folder.Id, nullptr, SHGFP_TYPE_CURRENT, path))) return 1;
    std::printf("%s\t%s\n", folder.Name, Field(path).c_str());
  }
  return 0;
}

std::wstring ProductInfo(const wchar_t* product, const wchar_t* property) {
  wchar_t value[1024]{};
  DWORD size = 1024;
  if (MsiGetProductInfoW(product, property, value, &size) != ERROR_SUCCESS) return L"-";
  return value;
}

// One line per installed product of the upgrade code, as Windows Installer
// lists them (the Apps list's source): code, name, version, publisher,
// install location, icon, help link, about link.
int PrintProducts(const std::wstring& upgradeCode) {
  wchar_t product[39]{};
  for (DWORD i = 0; MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, i, product) == ERROR_SUCCESS;
       ++i) {
    std::printf("%s", Field(product).c_str());
    for (const wchar_t* property :
         {L"InstalledProductName", L"VersionString", L"Publisher", L"InstallLocation",
          L"ProductIcon", L"HelpLink", L"URLInfoAbout"})
      std::printf("\t%s", Field(ProductInfo(product, property)).c_str());
    std::printf("\n");
  }
  return 0;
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
  if (command == "shortcut" && argc == 3) return PrintShortcut(WideArgument(argv[2]));
  if (command == "fileversion" && argc == 3) return PrintFileVersion(WideArgument(argv[2]));
  if (command == "folders" && argc == 2) return PrintFolders();
  if (command == "products" && argc == 3) return PrintProducts(WideArgument(argv[2]));
  std::fprintf(stderr,
               "usage: e2e_win_tool windows | idle | post HWND MESSAGE [WPARAM] | fixed NAME | "
               "stored NAME | decode TEXT | shortcut LNK | fileversion EXE | folders | "
               "products UPGRADE-CODE\n");
  return 2;
}
