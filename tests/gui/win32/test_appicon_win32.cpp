// The program's icon, as the shell finds it: the first icon group of
// vantorel.exe, with every size made from the SVG icon.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dibcanvas.h"
#include "gui/win32/resource.h"

namespace vantorel {
namespace {

// The wide forms of RT_GROUP_ICON and RT_ICON, which follow UNICODE.
const LPCWSTR GroupIconType = MAKEINTRESOURCEW(14);
const LPCWSTR IconType = MAKEINTRESOURCEW(3);

#pragma pack(push, 2)
// Two-byte packing makes this 14 bytes, as it is stored in the resource. With natural alignment
// the DWORD would round it up to 16, and entries[1] onwards would be read from the wrong place.
struct TGroupEntry {
  BYTE Width, Height, Colors, Reserved;
  WORD Planes, BitCount;
  DWORD Bytes;
  WORD Id;
};
struct TGroupHeader {
  WORD Reserved, Type, Count;
};
#pragma pack(pop)

// The program beside the tests: build-win/src/vantorel.exe.
std::wstring ProgramPath() {
  // Cuts the running test's path after its last backslash, so C:\b\tests\t.exe gives
  // C:\b\tests\..\src\vantorel.exe. The result does not depend on the current directory.
  wchar_t path[MAX_PATH]{};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"..\\src\\vantorel.exe";
}

class AppIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded as a data file, the program is mapped for its resources and none of its code runs.
    Module = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(Module, nullptr) << "no program at the expected place";
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when Module is still null.
    if (Module) FreeLibrary(Module);
  }
  // Returns a pointer into the mapped module, valid until TearDown frees it, or null when the
  // resource is not found; size is then left as it was.
  const BYTE* Resource(LPCWSTR name, LPCWSTR type, DWORD* size = nullptr) {
    HRSRC found = FindResourceW(Module, name, type);
    if (!found) return nullptr;
    if (size) *size = SizeofResource(Module, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(Module, found)));
  }
  HMODULE Module = nullptr;
};

TEST_F(AppIconTest, FirstIconGroupHoldsEverySizeInFullColour) {
  std::vector<std::wstring> names;
  // The callback captures nothing, so that it converts to a plain function pointer; the vector
  // reaches it through the LONG_PTR argument.
  EnumResourceNamesW(
      Module, GroupIconType,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
        auto* names = reinterpret_cast<std::vector<std::wstring>*>(list);
        // A resource name is either a small integer carried in the pointer or a real string.
        // Integers are written as # and the number, so that both kinds fit one list.
        names->push_back(IS_INTRESOURCE(name)
                             ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name))
                             : std::wstring(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  ASSERT_FALSE(names.empty());
  // A resource directory lists string names before integer ones, and integers in rising order. A
  // new icon group with a string name or a lower number would therefore take the first place.
  EXPECT_EQ(names.front(), L"#" + std::to_wstring(IDI_VANTOREL));

  const BYTE* group = Resource(MAKEINTRESOURCEW(IDI_VANTOREL), GroupIconType);
  ASSERT_NE(group, nullptr);
  const auto* header = reinterpret_cast<const TGroupHeader*>(group);
  EXPECT_EQ(header->Type, 1);
  // Must stop the test on a mismatch, since the loop below reads five entries straight from
  // memory.
  ASSERT_EQ(header->Count, 5);
  const auto* entries = reinterpret_cast<const TGroupEntry*>(group + sizeof(TGroupHeader));
  const int sizes[] = {16, 24, 32, 48, 256};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(entries[i].Width, sizes[i] & 0xff);  // 0 stands for 256
    EXPECT_EQ(entries[i].Height, sizes[i] & 0xff);
    EXPECT_EQ(entries[i].BitCount, 32);
  }
}

// The system picks the image of the size asked for, and draws it with a
// clear background around the round emblem.
TEST_F(AppIconTest, EachSizeLoadsWithAlpha) {
  DWORD groupSize = 0;
  const BYTE* group = Resource(MAKEINTRESOURCEW(IDI_VANTOREL), GroupIconType, &groupSize);
  ASSERT_NE(group, nullptr);
  for (int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const int id =
        LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group), TRUE, size, size, LR_DEFAULTCOLOR);
    // Zero means that no image was found; otherwise this is the number of the single image, which
    // is then fetched as a resource of its own.
    ASSERT_GT(id, 0);
    DWORD bytes = 0;
    const BYTE* image = Resource(MAKEINTRESOURCEW(id), IconType, &bytes);
    ASSERT_NE(image, nullptr);
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), bytes, TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo creates two bitmaps that the caller owns, so both are deleted below along with
    // the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO bitmap = TopDownBitmapInfo(size, size);
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                               &bitmap, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // Checked after the clean-up, so that a short read does not leak the handles.
    ASSERT_EQ(rows, size);
    // The pixels lie row by row, and the top byte of each is its alpha. At size 16 the checks read
    // (0, 0), (15, 15) and (8, 8).
    const auto alpha = [&](int x, int y) {
      return pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] >>
             24;
    };
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(size - 1, size - 1), 0u);
    EXPECT_EQ(alpha(size / 2, size / 2), 255u);
  }
}

}  // namespace
}  // namespace vantorel
