// The Win32 About window, real and on screen under Wine: its frame and
// place, the gradient's pixels as the screen shows them, the two looks,
// the links reaching a recording browser, and the keyboard.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/aboutform.h"
#include "about/gradient.h"
#include "dibcanvas.h"
#include "fake_systeminfo.h"
#include "gui/win32/aboutwindow.h"
#include "gui/win32/pictures.h"
#include "gui/win32/trayhost.h"
#include "platform/blur.h"
#include "platform/win32/blur.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

// One recorded call of the blur service. Services() fills it by brace initialisation in the order
// of the service's parameters, so the fields have to keep this order; WindowId is the HWND as an
// integer.
struct TBlurCall {
  uint64_t WindowId;
  bool Enable;
  TBlurRegion Region;
  bool Transition;
  uint32_t Flags;
};

// One recorded request to extend the frame into the client area. Like TBlurCall it is filled by
// position: the window first, then the margins in the order left, top, right, bottom.
struct TFrameCall {
  uint64_t WindowId;
  int Left, Top, Right, Bottom;
};

// What Wine's and a basic-theme desktop's window manager answer for glass.
constexpr int32_t CompositionDisabled = static_cast<int32_t>(0x80263001u);

// Builds 0xRRGGBB, with red in the high byte, to match how TShot stores a pixel; a Win32 COLORREF
// has red in the low byte and can't be compared with it. Rgb(241, 240, 239) gives 0xF1F0EF.
// Nothing is clamped, so each part must lie in 0 to 255 or it spills into its neighbour.
uint32_t Rgb(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
         static_cast<uint32_t>(blue);
}

// Six hex digits, so that a failed comparison prints a readable colour. The mask drops the top
// byte: an opaque picture pixel 0xFFF1F0EF and a screen pixel 0x00F1F0EF both give "F1F0EF".
std::string Hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", colour & 0xFFFFFFu);
  return text;
}

// The client area as the screen shows it, 0xRRGGBB per pixel.
class TShot {
 public:
  // Copies from the screen's device context, not the window's, so the shot holds what a user would
  // see, including anything that covers the window. The client area therefore has to be on screen
  // and already painted; ShowAndShoot and Settle see to that.
  explicit TShot(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    Width = client.right;
    Height = client.bottom;
    // The source of the copy is the whole screen, so the client area's corner has to be turned
    // into screen coordinates first.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const TDibCanvas copy(Width, Height, 0);
    HDC screen = GetDC(nullptr);
    BitBlt(copy.Dc, 0, 0, Width, Height, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    const uint32_t* pixels = copy.Pixels();
    // The pixels are copied out because the canvas is local to the constructor and the shot
    // outlives it.
    Pixels.assign(pixels, pixels + static_cast<std::size_t>(Width) * Height);
    // GDI gives the fourth byte no meaning for a screen copy. Clearing it lets a pixel be compared
    // directly with Rgb(), as ShowAndShoot does.
    for (uint32_t& p : Pixels) p &= 0xFFFFFFu;
  }
  // Rows lie one after another from the top: in a shot 400 wide, At(152, 62) reads index 62 * 400
  // + 152 = 24952. There is no range check, so callers must know the shot's size before they ask.
  uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  // Writes a 32-bit BMP, for looking at the window after a run.
  void SaveTo(const char* path) const {
    FILE* file = std::fopen(path, "wb");
    // The picture is an aid for the eye and no part of the test, so a path that can't be opened is
    // passed over without a failure.
    if (file == nullptr) return;
    // At four bytes a pixel a row is a multiple of four bytes long, so BMP needs no row padding
    // and the vector can be written in one piece. A 400 x 170 shot takes 272000 bytes.
    const uint32_t imageSize = static_cast<uint32_t>(Pixels.size() * 4);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // The two headers take 14 + 40 = 54 bytes, so the pixels start at 54 and a 400 x 170 shot
    // makes a file of 272054 bytes.
    header.bfSize = header.bfOffBits + imageSize;
    // The pixels go out top row first, so the header must describe a top-down image; otherwise
    // viewers would show the window upside down.
    const BITMAPINFOHEADER info = TopDownBitmapInfo(Width, Height).bmiHeader;
    std::fwrite(&header, sizeof(header), 1, file);
    std::fwrite(&info, sizeof(info), 1, file);
    std::fwrite(Pixels.data(), 4, Pixels.size(), file);
    std::fclose(file);
  }
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};

// A hidden window of the test's own: the About window's owner, and the
// receiver of probes posted between queued input to look at the state at
// that point of the queue.
class THelperWindow {
 public:
  // Creates the window on the test's thread, which must also be the one that runs the message
  // loops. The object's address goes along as the creation parameter and Proc keeps it, so the
  // object must not move while the window lives.
  THelperWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &THelperWindow::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VantorelAboutTestHelper";
    // Each fixture registers the class anew. After the first time in a process this fails because
    // the name is taken, which does no harm: the class registered earlier has the same procedure.
    // The result is therefore not looked at.
    RegisterClassExW(&windowClass);
    Handle = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                             nullptr, nullptr, windowClass.hInstance, this);
  }
  ~THelperWindow() {
    // Destroying the window also discards messages still posted to it, so probes that haven't run
    // by then are dropped.
    if (Handle) DestroyWindow(Handle);
  }
  // Runs action when the queue reaches this point.
  void Probe(std::function<void()> action) {
    // The action is stored and its index travels in wParam. Being a posted message, it keeps its
    // place among other posted messages, such as the key presses the tests post: what was posted
    // before it is handled first.
    Actions.push_back(std::move(action));
    PostMessageW(Handle, WM_APP, Actions.size() - 1, 0);
  }
  HWND Handle = nullptr;
  std::vector<std::function<void()>> Actions;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the creation parameter, and from here on the window knows its object. It
    // still goes on to DefWindowProcW below, whose answer lets the creation continue.
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<THelperWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Windows sends some messages before WM_NCCREATE, when no object is stored yet; those take the
    // default path. The index check keeps a stray WM_APP from reaching outside the list.
    if (self != nullptr && message == WM_APP && wParam < self->Actions.size()) {
      self->Actions[wParam]();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// Gives the tests an owner window and services that record their calls instead of touching the
// desktop. A new fixture is made for each test, so the lists start empty, but a test that loops
// over several windows must clear those it counts. The services hold pointers into the fixture, so
// a window has to be gone before it; the tests keep theirs as locals.
class AboutWindowTest : public ::testing::Test {
 protected:
  // The two statuses choose the look. The defaults, no blur service and a desktop that declines
  // glass, give the flat look; any other blur status used here gives the glass-frame look, where
  // frameStatus decides whether the margins become see-through.
  TWin32AboutWindow::TServices Services(int32_t blurStatus = BlurServiceMissing,
                                        int32_t frameStatus = CompositionDisabled) {
    TWin32AboutWindow::TServices s;
    s.SystemInfo = &System;
    s.OpenInBrowser = [this](const std::string& address) {
      Opened.push_back(address);
      return false;  // a failed launch must change nothing
    };
    s.EnableBlurBehind = [this, blurStatus](uint64_t id, bool enable, const TBlurRegion& region,
                                            bool transition, uint32_t flags) {
      BlurCalls.push_back({id, enable, region, transition, flags});
      return blurStatus;
    };
    s.ExtendFrame = [this, frameStatus](uint64_t id, int left, int top, int right, int bottom) {
      FrameCalls.push_back({id, left, top, right, bottom});
      return frameStatus;
    };
    return s;
  }

  // Lets the window paint and the screen catch up: Wine copies a window's
  // image to the X server from its message waits.
  static void Settle(TWin32AboutWindow& about) {
    // Twenty rounds that wait up to 25 ms each, so at most about half a second of waiting. A wait
    // ends early when a message arrives, which the next round then handles.
    for (int i = 0; i < 20; ++i) {
      about.ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
    }
  }

  // Shows the window and waits until the screen shows the gradient's corner.
  static TShot ShowAndShoot(TWin32AboutWindow& about) {
    about.Show();
    // Painting reaches the screen with a delay, so the shot is repeated until the first gradient
    // pixel shows. If it never does, the last shot is returned all the same and the caller's pixel
    // checks report the colours found.
    for (int tries = 0; tries < 200; ++tries) {
      Settle(about);
      TShot shot(about.Window());
      // Used as a point: left and top are the gradient's first pixel, (152, 62) at 96 dpi. The
      // width is checked before the pixel is read because At() has no range check.
      const RECT corner = {about.Scale(152), about.Scale(62), 0, 0};
      if (shot.Width > corner.left && shot.At(corner.left, corner.top) == Rgb(241, 240, 239))
        return shot;
    }
    return TShot(about.Window());
  }

  // Where the control stands in the parent's client area, edge by edge.
  static void ExpectPlace(HWND control, HWND parent, const RECT& expected) {
    RECT place{};
    GetWindowRect(control, &place);
    // A null source window means screen coordinates. The count of 2 makes the call treat the RECT
    // as two points, so both corners are converted at once.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, expected.left);
    EXPECT_EQ(place.top, expected.top);
    EXPECT_EQ(place.right, expected.right);
    EXPECT_EQ(place.bottom, expected.bottom);
  }

  // Builds the contact address apart from the form, so that the two can be compared. ProductName
  // and BuildNumber come from the program's constants and may change freely; the machine's values
  // are written out and have to agree with what the form gets from TFakeSystemInfo.
  static std::string ContactAddress() {
    return DecodeText(ContactPageAddress) + "?" + DecodeText(ContactNameKey) + ProductName + "&" +
           DecodeText(ContactIdKey) +
           EncodeText(DecodeText(MachineIdPrefix) + "|0BADF00D|0|" + BuildNumber + "|studio-pc|");
  }

  // Handed to the window by address, so it has to outlive each window made in the test.
  TFakeSystemInfo System;
  THelperWindow Owner;
  std::vector<std::string> Opened;
  std::vector<TBlurCall> BlurCalls;
  std::vector<TFrameCall> FrameCalls;
};

TEST_F(AboutWindowTest, FixedSizeCloseBoxOnlyCentredAndOwned) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  const HWND window = about.Window();
  ASSERT_NE(window, nullptr);
  // The sizes and places below are plain pixel counts and hold at 96 dpi alone, so the test stops
  // here on another scale.
  ASSERT_EQ(about.Dpi(), 96u) << "the layout below is the 96-dpi one";
  EXPECT_TRUE(IsWindowVisible(window));

  wchar_t text[64]{};
  GetClassNameW(window, text, 64);
  EXPECT_EQ(std::wstring(text), L"VantorelAboutWindow");
  GetWindowTextW(window, text, 64);
  EXPECT_EQ(std::wstring(text), L"About...");
  EXPECT_EQ(GetWindow(window, GW_OWNER), Owner.Handle);

  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 170);

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the frame must not size";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  // GetMenuState answers -1 for a command that isn't in the menu. Close must be there; the loop
  // below wants the others removed, and a merely greyed item would fail it.
  EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), static_cast<UINT>(-1));
  }
  // The frame's edges say nothing of sizing either.
  RECT frame{};
  GetWindowRect(window, &frame);
  // The hit test takes screen coordinates. The rectangle's right and bottom edges are exclusive,
  // so the last pixel of the corner lies one less in each direction.
  const LRESULT edge =
      SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(frame.right - 1, frame.bottom - 1));
  EXPECT_NE(edge, HTBOTTOMRIGHT);

  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  // The sum of two opposite edges is twice the centre, so dx and dy are twice the offset. A limit
  // of 2 allows one pixel, enough for the rounding when the spare space is odd: a frame from 309
  // to 716 on an area from 0 to 1024 gives 1, half a pixel.
  const int dx = (frame.left + frame.right) - (area.left + area.right);
  const int dy = (frame.top + frame.bottom) - (area.top + area.bottom);
  EXPECT_LE(std::abs(dx), 2) << "off centre by " << dx / 2.0;
  EXPECT_LE(std::abs(dy), 2) << "off centre by " << dy / 2.0;
}

TEST_F(AboutWindowTest, ButtonsStandAtTheirPlacesWithTheirHints) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  const TAboutForm& form = about.Form();
  struct TButtonCase {
    TAboutButtonId Id;
    RECT Place;  // client coordinates: BakPanel's place plus the button's
    const wchar_t* Caption;
    std::u16string Hint;
  };
  const TButtonCase cases[] = {
      {HomeBtId, {159, 139, 249, 164}, L"Home", form.HomeHint},
      {DonateBtId, {255, 139, 345, 164}, L"Donate", form.DonateHint},
      {ContactBtId, {351, 139, 391, 164}, L"", form.ContactHint},
  };
  ASSERT_NE(about.ToolTips(), nullptr);
  // One hint for each of the three buttons; the label that works as a link has none.
  EXPECT_EQ(SendMessageW(about.ToolTips(), TTM_GETTOOLCOUNT, 0, 0), 3);
  // The program's hint timing: shown after 100 ms, for ten seconds.
  EXPECT_EQ(SendMessageW(about.ToolTips(), TTM_GETDELAYTIME, TTDT_INITIAL, 0), 100);
  EXPECT_EQ(SendMessageW(about.ToolTips(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.Id);
    const HWND button = about.Button(c.Id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetDlgCtrlID(button), c.Id);
    ExpectPlace(button, about.Window(), c.Place);
    wchar_t caption[32]{};
    GetWindowTextW(button, caption, 32);
    EXPECT_EQ(std::wstring(caption), c.Caption);
    EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & WS_TABSTOP);

    wchar_t hint[128]{};
    TTTOOLINFOW tool{};
    // The size without the last field. Version 5 of the common controls knows the structure
    // without lpReserved and refuses the longer size, which would leave the hint empty.
    tool.cbSize = offsetof(TTTOOLINFOW, lpReserved);
    // A tool is found by the pair of window and id, and here the id is the button's own handle.
    tool.hwnd = about.Window();
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = hint;
    SendMessageW(about.ToolTips(), TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    // Without this check an empty hint in the form would match the buffer left empty by a failed
    // query.
    EXPECT_FALSE(c.Hint.empty());
    // wchar_t has 16 bits on Windows, so the text can be copied unit by unit into a char16_t
    // string.
    EXPECT_EQ(std::u16string(hint, hint + wcslen(hint)), c.Hint);
  }
}

struct TPixelCase {
  int X, Y;
  uint32_t Expected;
  const char* What;
};

// Uses EXPECT so that one run lists all the wrong pixels with their names. The points must lie
// inside the shot, since At() doesn't check them.
void ExpectPixels(const TShot& shot, std::span<const TPixelCase> pixels) {
  for (const TPixelCase& p : pixels) {
    SCOPED_TRACE(p.What);
    EXPECT_EQ(Hex(shot.At(p.X, p.Y)), Hex(p.Expected)) << p.X << "," << p.Y;
  }
}

TEST_F(AboutWindowTest, FlatLookWithoutBlurServiceShowsTheExactGradient) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services(BlurServiceMissing));
  const TShot shot = ShowAndShoot(about);
  ASSERT_EQ(shot.Width, 400);
  ASSERT_EQ(shot.Height, 170);

  ASSERT_EQ(BlurCalls.size(), 1u);
  // The service takes the window as an integer, so the handle is converted the same way before
  // comparing.
  EXPECT_EQ(BlurCalls[0].WindowId, reinterpret_cast<uintptr_t>(about.Window()));
  EXPECT_TRUE(BlurCalls[0].Enable);
  EXPECT_FALSE(BlurCalls[0].Transition);
  EXPECT_EQ(BlurCalls[0].Flags, 3u);
  // The strip to blur runs from 50 to 350 across the 400 pixel client area and is 50 high, which
  // leaves 50 pixels free on both sides.
  EXPECT_EQ(BlurCalls[0].Region.Left, 50);
  EXPECT_EQ(BlurCalls[0].Region.Top, 0);
  EXPECT_EQ(BlurCalls[0].Region.Right, 350);
  EXPECT_EQ(BlurCalls[0].Region.Bottom, 50);
  EXPECT_TRUE(FrameCalls.empty()) << "no glass frame in the flat look";

  // BakImage lies at (152, 62); the buttons cover part of its bottom rows.
  const TPixelCase pixels[] = {
      {152, 62, Rgb(241, 240, 239), "gradient (0, 0)"},
      {351, 62, Rgb(173, 168, 163), "gradient (199, 0)"},
      {152, 161, Rgb(173, 168, 163), "gradient (0, 99)"},
      {252, 62, Rgb(221, 219, 216), "gradient (100, 0)"},
      {152, 112, Rgb(221, 219, 216), "gradient (0, 50)"},
      {202, 87, Rgb(231, 229, 228), "gradient (50, 25)"},
      {252, 112, Rgb(207, 204, 201), "gradient (100, 50), extended precision"},
      {5, 5, Rgb(240, 240, 240), "flat colour where GoldPanel would be"},
      {145, 100, Rgb(240, 240, 240), "flat colour"},
      {150, 60, Rgb(255, 255, 255), "BakPanel's raised outer bevel"},
      {151, 61, Rgb(160, 160, 160), "its lowered inner bevel"},
      {399, 169, Rgb(160, 160, 160), "outer bevel's shadow side"},
      {398, 168, Rgb(255, 255, 255), "inner bevel's light side"},
      {360, 130, Rgb(172, 167, 162), "BakPanel's colour right of the image"},
  };
  ExpectPixels(shot, pixels);
  // Where no text or button lies above it, every pixel is the gradient.
  const TBitmap24& gradient = about.Form().BakImage;
  ASSERT_EQ(gradient.Width, 200);
  ASSERT_EQ(gradient.Height, 100);
  int compared = 0;
  // The last row compared is 62 + 75 = 137 on the window, just above the buttons, which begin at
  // 139.
  for (int y = 0; y < 76; ++y)
    for (int x = 0; x < 200; ++x) {
      // The image is 200 wide, so from row 11 down this leaves the 13 leftmost columns. What
      // remains is 11 * 200 + 65 * 13 = 3045 pixels, and the count after the loops proves that the
      // comparison really took place.
      if (x >= 13 && x < 233 && y >= 11) continue;  // the information text lies here
      const TPixel24& g = gradient.Pixel(x, y);
      // ASSERT stops at the first wrong pixel; a shifted gradient would otherwise print thousands
      // of failures.
      ASSERT_EQ(Hex(shot.At(152 + x, 62 + y)), Hex(Rgb(g.Red, g.Green, g.Blue))) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 2000);
  // The shot is written when the variable names a file; an ordinary run leaves nothing behind.
  if (const char* path = std::getenv("VANTOREL_WIN32_ABOUT_SHOT")) shot.SaveTo(path);
}

// Every opaque pixel of a picture, where the window draws it.
void ExpectPictureAt(const TShot& shot, TPictureId id, int left, int top) {
  // The picture for 96 dpi, so the helper fits windows at that scale. A failed ASSERT in here
  // leaves the helper alone, and the calling loop goes on with its next case.
  const TPicture picture = Picture(id, 96);
  ASSERT_NE(picture.Pixels, nullptr);
  int opaque = 0;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const uint32_t p = picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
      // Pixels that are partly transparent mix with what lies below and have no fixed colour, so
      // they are left out. Columns past the client area are left out too: the maker's logo starts
      // at 354 and runs over the right edge at 400.
      if ((p >> 24) != 255 || left + x >= shot.Width) continue;
      ASSERT_EQ(Hex(shot.At(left + x, top + y)), Hex(p)) << x << "," << y;
      ++opaque;
    }
  // Guards against a picture so transparent or so far outside the window that the loop compared
  // next to nothing.
  EXPECT_GT(opaque, 20);
}

TEST_F(AboutWindowTest, PicturesStandAtTheirPlacesAndDonateShowsItsDisabledGlyph) {
  // The glyph places follow from the buttons: Home begins at (159, 139), so its house is at 159 +
  // 4 = 163 and 139 + (25 - 16) / 2 = 143. The contact button is 40 wide, so its centred envelope
  // is at 351 + (40 - 16) / 2 = 363.
  struct TCase {
    const char* What;
    bool DonateEnabled;
    TPictureId Id;
    int Left, Top;
  };
  // Glyphs: 4 pixels in from the left and centred in height (16 of 25); the
  // envelope alone is centred.
  const TCase cases[] = {
      {"emblem", true, TPictureId::AboutEmblem, 13, 15},
      {"maker's logo, past the right edge", true, TPictureId::AboutMaker, 354, 6},
      {"house", true, TPictureId::AboutHome, 163, 143},
      {"envelope", true, TPictureId::AboutEnvelope, 363, 143},
      {"payment wordmark", true, TPictureId::AboutDonate, 259, 143},
      {"grey wordmark when disabled", false, TPictureId::AboutDonateDisabled, 259, 143},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
    // Done before the window is shown, so the first painting already uses the glyph for this
    // state.
    EnableWindow(about.Button(DonateBtId), c.DonateEnabled ? TRUE : FALSE);
    const TShot shot = ShowAndShoot(about);
    ExpectPictureAt(shot, c.Id, c.Left, c.Top);
  }
}

TEST_F(AboutWindowTest, BlurAnswerWithoutCompositionGivesTheDesignedBrown) {
  // One status that reports success and one that reports failure: both differ from
  // BlurServiceMissing, and that alone is enough for GlassFrame to be set.
  for (int32_t status : {0, -2147467259}) {
    SCOPED_TRACE(status);
    // The fixture's lists live through both rounds, and each round expects a single call.
    BlurCalls.clear();
    FrameCalls.clear();
    TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services(status));
    const TShot shot = ShowAndShoot(about);
    ASSERT_EQ(BlurCalls.size(), 1u);
    EXPECT_TRUE(about.Form().GlassFrame);
    // The frame is asked to reach in by the glass margins; the desktop
    // declines, and the form keeps its own colour everywhere.
    ASSERT_EQ(FrameCalls.size(), 1u);
    EXPECT_EQ(FrameCalls[0].WindowId, reinterpret_cast<uintptr_t>(about.Window()));
    EXPECT_EQ(FrameCalls[0].Left, 50);
    EXPECT_EQ(FrameCalls[0].Top, 0);
    EXPECT_EQ(FrameCalls[0].Right, 50);
    EXPECT_EQ(FrameCalls[0].Bottom, 25);
    const TPixelCase pixels[] = {
        {5, 100, Rgb(45, 22, 0), "GoldPanel"},
        {145, 100, Rgb(73, 50, 35), "form colour"},
        {30, 147, Rgb(73, 50, 35), "form colour in the left margin"},
        {152, 62, Rgb(241, 240, 239), "gradient corner"},
        {252, 112, Rgb(207, 204, 201), "gradient (100, 50)"},
    };
    ExpectPixels(shot, pixels);
    if (const char* path = std::getenv("VANTOREL_WIN32_ABOUT_BROWN_SHOT")) shot.SaveTo(path);
  }
}

TEST_F(AboutWindowTest, GlassFrameTintsTheMarginsAndKeepsTheMiddleSolid) {
  // Both services report success, so the form treats its margins as glass.
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services(0, 0));
  const TShot shot = ShowAndShoot(about);
  ASSERT_EQ(FrameCalls.size(), 1u);
  // The screen shows the premultiplied colours the desktop would lay over
  // its glass: the brown at 170 of 255 where nothing else is drawn.
  const TPixelCase pixels[] = {
      {30, 147, Rgb(49, 33, 23), "left margin"},
      {375, 40, Rgb(49, 33, 23), "right margin"},
      {120, 3, Rgb(49, 33, 23), "blurred strip"},
      {145, 100, Rgb(73, 50, 35), "solid middle"},
      {152, 166, Rgb(172, 167, 162), "BakPanel, opaque in the bottom margin"},
      {152, 62, Rgb(241, 240, 239), "gradient corner"},
  };
  // The margin colour is the form's brown (73, 50, 35) times 170 / 255, which is two thirds: 48.7,
  // 33.3 and 23.3, rounded to 49, 33 and 23.
  ExpectPixels(shot, pixels);
}

// Asks the running desktop whether it composes windows. The library is loaded by name at run time,
// so a system without it, or without the function, counts as not composing instead of keeping the
// test program from starting.
bool DesktopComposes() {
  using TIsComposing = HRESULT(WINAPI*)(BOOL*);
  HMODULE library = LoadLibraryW(L"dwmapi.dll");
  if (library == nullptr) return false;
  const auto isComposing = reinterpret_cast<TIsComposing>(
      reinterpret_cast<void*>(GetProcAddress(library, "DwmIsCompositionEnabled")));
  BOOL composing = FALSE;
  // The order of the conditions matters: the pointer is tested before the call, and the answer is
  // read after the call has succeeded. The result is worked out before FreeLibrary, after which
  // the pointer must not be used.
  const bool result = isComposing != nullptr && SUCCEEDED(isComposing(&composing)) && composing;
  FreeLibrary(library);
  return result;
}

// Wine's window manager answers the blur request and takes frame margins,
// but composes nothing: the frame must not be taken as glass.
TEST_F(AboutWindowTest, RealServicesWithoutCompositionKeepTheMarginsOpaque) {
  // With composition the margins would really turn to glass, and the opaque colours expected below
  // would be wrong.
  if (DesktopComposes()) GTEST_SKIP() << "this desktop composes windows";
  auto services = Services();
  services.EnableBlurBehind = EnableBlurBehind;
  // Passes the request on to the real function but still records it, so that the count below can
  // show the form did ask.
  services.ExtendFrame = [this](uint64_t id, int left, int top, int right, int bottom) {
    FrameCalls.push_back({id, left, top, right, bottom});
    return ExtendGlassFrame(id, left, top, right, bottom);
  };
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), std::move(services));
  const TShot shot = ShowAndShoot(about);
  EXPECT_NE(about.Form().BlurStatus, BlurServiceMissing);
  EXPECT_TRUE(about.Form().GlassFrame);
  ASSERT_EQ(FrameCalls.size(), 1u);
  // Asks once more, directly, to see the answer the form got: a negative status, although the
  // window manager itself takes the margins. It comes after the shot and so can't alter it.
  EXPECT_LT(ExtendGlassFrame(reinterpret_cast<uintptr_t>(about.Window()), 50, 0, 50, 25), 0);
  const TPixelCase pixels[] = {
      {30, 147, Rgb(73, 50, 35), "left margin"},
      {375, 40, Rgb(73, 50, 35), "right margin"},
      {120, 3, Rgb(73, 50, 35), "blur strip"},
      {5, 100, Rgb(45, 22, 0), "GoldPanel"},
  };
  ExpectPixels(shot, pixels);
}

// Expected is a function rather than a text, so the address is decoded when the case runs and not
// while the table is built.
struct TClickCase {
  const char* Control;
  std::function<void(TWin32AboutWindow&)> Click;
  std::function<std::string()> Expected;
};

// A press and release of the left button at a client point.
void ClickAt(HWND window, int x, int y) {
  // SendMessageW calls the window procedure and returns when it is done, so the outcome can be
  // checked right after ClickAt.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST_F(AboutWindowTest, ClicksOpenExactlyTheFormsAddresses) {
  auto button = [](TAboutButtonId id) {
    // The id is captured by value because the returned function is called after the outer one has
    // ended.
    return [id](TWin32AboutWindow& about) { SendMessageW(about.Button(id), BM_CLICK, 0, 0); };
  };
  const TClickCase cases[] = {
      {"HomeBt", button(HomeBtId), [] { return DecodeText(HomePageAddress); }},
      {"DonateBt", button(DonateBtId), [] { return DecodeText(DonatePageAddress); }},
      {"ContactBt", button(ContactBtId), [] { return ContactAddress(); }},
      {"TolvaneLabel", [](TWin32AboutWindow& about) { ClickAt(about.Window(), 79, 161); },
       [] { return DecodeText(MakerSiteAddress); }},
  };
  for (const TClickCase& c : cases) {
    SCOPED_TRACE(c.Control);
    Opened.clear();
    TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
    about.Show();
    c.Click(about);
    // Exactly one address, so a click that opens two pages fails as well; the ASSERT also protects
    // the access to the first entry.
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], c.Expected());
    // The launch failed; the window stays as it was.
    EXPECT_TRUE(IsWindowVisible(about.Window()));
  }
}

TEST_F(AboutWindowTest, LinkFiresOnlyWhenPressedAndReleasedOverIt) {
  struct TCase {
    // Client coordinates. Press and release are separate so that each can miss the label on its
    // own; the first case uses two different points within the label, which still counts as a
    // click.
    POINT Press, Release;
    size_t Opened;
    const char* What;
  };
  const TCase cases[] = {
      {{20, 155}, {140, 168}, 1, "both over the label's corners"},
      {{79, 148}, {79, 148}, 0, "just above the label"},
      {{79, 161}, {200, 100}, 0, "released away from it"},
      {{200, 100}, {79, 161}, 0, "pressed elsewhere"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Opened.clear();
    TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
    about.Show();
    SendMessageW(about.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.Press.x, c.Press.y));
    SendMessageW(about.Window(), WM_LBUTTONUP, 0, MAKELPARAM(c.Release.x, c.Release.y));
    EXPECT_EQ(Opened.size(), c.Opened);
  }
}

TEST_F(AboutWindowTest, ClickHandlesTheQueuedMessagesBeforeOpening) {
  std::vector<std::string> order;
  auto services = Services();
  services.OpenInBrowser = [&](const std::string&) {
    order.push_back("browser");
    return true;
  };
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), std::move(services));
  about.Show();
  // Clears the messages left from showing the window, so that the probe is the one waiting when
  // the click comes.
  Settle(about);
  Owner.Probe([&] { order.push_back("queued"); });
  // The probe is still queued when this call starts. It can come first in the list only if the
  // click handler itself works through the queue before it calls the browser service.
  SendMessageW(about.Button(HomeBtId), BM_CLICK, 0, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"queued", "browser"}));
}

TEST_F(AboutWindowTest, LauncherErrorGoesToTheGuardAndTheWindowStays) {
  std::vector<std::string> errors;
  auto services = Services();
  services.OpenInBrowser = [](const std::string&) -> bool {
    throw std::runtime_error("Invalid data type for ''");
  };
  // Stands in for the program's guard: it runs the handler at once and keeps the error's text. The
  // exception has to be caught here, before it could pass through the window procedure into the
  // system code that called it.
  services.Guard = [&](const std::function<void()>& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  };
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), std::move(services));
  about.Show();
  SendMessageW(about.Button(ContactBtId), BM_CLICK, 0, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid data type for ''");
  EXPECT_TRUE(IsWindowVisible(about.Window()));
}

// Changes the calling thread's own key table, the one GetKeyState reads. A posted key press
// doesn't change that table, so Shift has to be set by hand. It must be released again, or later
// Tab presses on this thread would go backwards.
void SetShift(bool down) {
  BYTE keys[256]{};
  // The whole table is written back below, so it is read first to keep the other keys as they are.
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// Runs the window's loop; a watchdog closes it should the loop never end,
// and says so.
bool RunModalWithWatchdog(TWin32AboutWindow& about, HWND helper, bool& timedOut) {
  timedOut = false;
  // Taken now, because about.Window() is null once the window has closed.
  const HWND window = about.Window();
  struct TWatch {
    HWND Window;
    bool* TimedOut;
  };
  // A timer callback is a plain function and can't capture anything, so it finds its data in this
  // static. One watchdog at a time is therefore the limit.
  static TWatch watch;
  watch = {window, &timedOut};
  // The limit is 60 seconds. The callback is run by the message loop itself, so it can end a loop
  // that waits for ever but not code that has stopped handling messages.
  const UINT_PTR timer = SetTimer(helper, 1, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
    *watch.TimedOut = true;
    // With its window gone the modal loop has nothing to wait for and returns, so the run ends
    // with a failed check and not with a hang.
    DestroyWindow(watch.Window);
  });
  about.RunModal();
  // The callback writes through a pointer to the caller's variable, so the timer must not outlive
  // this call.
  KillTimer(helper, timer);
  return !timedOut;
}

TEST_F(AboutWindowTest, TabWalksTheButtonsEnterClicksEscCloses) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  const HWND window = about.Window();
  const HWND home = about.Button(HomeBtId);
  const HWND donate = about.Button(DonateBtId);
  const HWND contact = about.Button(ContactBtId);
  std::vector<HWND> focus;
  auto key = [](HWND target, WPARAM code) { PostMessageW(target, WM_KEYDOWN, code, 1); };
  // Notes the focus when the queue reaches this place, after the key posted just before it has
  // been handled.
  auto record = [&] { Owner.Probe([&] { focus.push_back(GetFocus()); }); };

  // Three buttons and four presses: the last one shows that the focus wraps from the contact
  // button back to Home.
  for (int i = 0; i < 4; ++i) {
    key(window, VK_TAB);
    record();
  }
  // Shift goes down and up through probes because all of this is queued before the loop starts;
  // set directly, it would turn the earlier Tabs around too. From Home, Shift+Tab wraps back to
  // the contact button, the last entry expected below.
  Owner.Probe([] { SetShift(true); });
  key(home, VK_TAB);
  Owner.Probe([] { SetShift(false); });
  record();
  // The click handles what is queued first, the Esc among it; the page
  // opens all the same.
  key(contact, VK_RETURN);
  key(contact, VK_ESCAPE);

  bool timedOut = false;
  EXPECT_TRUE(RunModalWithWatchdog(about, Owner.Handle, timedOut)) << "Esc did not close it";
  EXPECT_EQ(about.Window(), nullptr);
  // The old handle is asked as well, to show that the window was destroyed and not just forgotten
  // by the object.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(focus, (std::vector<HWND>{home, donate, contact, home, contact}));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], ContactAddress());
}

TEST_F(AboutWindowTest, TabSkipsADisabledDonateButton) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  const HWND home = about.Button(HomeBtId);
  const HWND contact = about.Button(ContactBtId);
  // Two Tabs then have to give Home and contact; if the disabled button still took the focus, the
  // second entry would be Donate.
  EnableWindow(about.Button(DonateBtId), FALSE);
  std::vector<HWND> focus;
  for (int i = 0; i < 2; ++i) {
    PostMessageW(about.Window(), WM_KEYDOWN, VK_TAB, 1);
    Owner.Probe([&] { focus.push_back(GetFocus()); });
  }
  PostMessageW(about.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
  bool timedOut = false;
  EXPECT_TRUE(RunModalWithWatchdog(about, Owner.Handle, timedOut));
  EXPECT_EQ(focus, (std::vector<HWND>{home, contact}));
}

TEST_F(AboutWindowTest, AltF4GoesThroughTheProgramsKeyFilter) {
  struct TCase {
    bool Filtered;
    bool StaysOpen;
    const char* What;
  };
  const TCase cases[] = {{true, true, "the program's filter swallows it"},
                         {false, false, "without a filter the window would close"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto services = Services();
    int swallowed = 0;
    if (c.Filtered)
      services.Filter = [&](const MSG& m) {
        // With Alt held, F4 arrives as WM_SYSKEYDOWN and not as WM_KEYDOWN. The result also serves
        // as the filter's answer: true means the message has been dealt with and goes no further.
        const bool altF4 = m.message == WM_SYSKEYDOWN && m.wParam == VK_F4;
        swallowed += altF4;
        return altF4;
      };
    TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), std::move(services));
    about.Show();
    const HWND window = about.Window();
    // Starts as false, which is also the right answer when the loop ends before the inner probe
    // has run.
    bool openAfter = false;
    // Alt held: bit 29 of the key data.
    PostMessageW(window, WM_SYSKEYDOWN, VK_F4, (1 << 29) | 1);
    // The default handling of Alt+F4 posts its close: look once that has
    // been through the queue.
    Owner.Probe([&] {
      Owner.Probe([&] {
        openAfter = IsWindow(window) != FALSE;
        // A window that swallowed Alt+F4 has to be closed here, or the loop would run until the
        // watchdog fires.
        if (openAfter) PostMessageW(window, WM_CLOSE, 0, 0);
      });
    });
    bool timedOut = false;
    EXPECT_TRUE(RunModalWithWatchdog(about, Owner.Handle, timedOut));
    EXPECT_EQ(openAfter, c.StaysOpen);
    EXPECT_EQ(swallowed, c.Filtered ? 1 : 0);
  }
}

TEST_F(AboutWindowTest, QuitRequestClosesTheWindowAndReachesTheOuterLoop) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  // The request is pending before the loop starts, so the loop meets it while its window is still
  // open.
  PostQuitMessage(7);
  bool timedOut = false;
  EXPECT_TRUE(RunModalWithWatchdog(about, Owner.Handle, timedOut));
  EXPECT_EQ(about.Window(), nullptr);
  MSG message{};
  bool quit = false;
  // The modal loop has taken the request out of the queue, so finding it here, with its exit code
  // 7, shows that the loop posted it again. Emptying the queue also keeps it away from the next
  // test.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(message.wParam, 7u);
    }
  EXPECT_TRUE(quit);
}

TEST_F(AboutWindowTest, FollowsTheWindowsDpi) {
  TWin32AboutWindow about(Owner.Handle, GetModuleHandleW(nullptr), Services());
  about.Show();
  // The suggested frame, 690 x 390, is larger than the layout needs. The checks below expect the
  // client area to be the scaled layout, not whatever fits into this rectangle.
  RECT suggested{10, 10, 700, 400};
  SendMessageW(about.Window(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(about.Dpi(), 144u);
  RECT client{};
  GetClientRect(about.Window(), &client);
  // 144 / 96 is one and a half: 400 becomes 600 and 170 becomes 255.
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 255);
  // Each edge is scaled by itself and halves go up: Home's left edge 159 becomes 238.5 and then
  // 239, its top 139 becomes 209, and its bottom 164 becomes exactly 246.
  struct TButtonCase {
    TAboutButtonId Id;
    RECT Place;
  };
  // The 96-dpi edges times one and a half.
  const TButtonCase cases[] = {{HomeBtId, {239, 209, 374, 246}},
                               {DonateBtId, {383, 209, 518, 246}},
                               {ContactBtId, {527, 209, 587, 246}}};
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.Id);
    ExpectPlace(about.Button(c.Id), about.Window(), c.Place);
  }
  // The gradient is made for the image's size on this screen, one to one.
  for (int tries = 0; tries < 200; ++tries) {
    Settle(about);
    // The gradient's corner moves from (152, 62) to (228, 93) at this scale; its colour there
    // shows that the new painting has reached the screen.
    if (TShot(about.Window()).At(228, 93) == Rgb(241, 240, 239)) break;
  }
  const TShot shot(about.Window());
  const TBitmap24 expected =
      PaintGradient(TAboutForm::GradientCorner, TAboutForm::BakPanelColor, 300, 150);
  // Chosen clear of text and buttons. The last one, for example, lies at (228, 242) on the window,
  // left of the Home button, which starts at 239.
  for (POINT p : {POINT{0, 0}, POINT{299, 0}, POINT{150, 10}, POINT{5, 100}, POINT{0, 149}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const TPixel24& g = expected.Pixel(p.x, p.y);
    EXPECT_EQ(Hex(shot.At(228 + p.x, 93 + p.y)), Hex(Rgb(g.Red, g.Green, g.Blue)));
  }
  if (const char* path = std::getenv("VANTOREL_WIN32_ABOUT_DPI_SHOT")) shot.SaveTo(path);
}

// The About windows of this thread.
std::vector<HWND> AboutWindows() {
  // Hidden windows are found too. The list's address travels as the callback's parameter because
  // the callback can't capture; the enumeration ends before the call returns, so pointing to a
  // local is fine.
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) {
        wchar_t name[64]{};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == AboutWindowClass)
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        // TRUE carries on with the enumeration. Stopping at the first match would hide a second
        // About window, which the host test looks for.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The tray menu's About command as the program runs it: one modal window
// owned by the hidden main window, the program's Alt+F4 filter inside it,
// and an end of the program closing it.
TEST_F(AboutWindowTest, HostShowsOneModalWindowAndEndsItWithTheProgram) {
  TWin32HostServices services;
  services.SystemInfo = &System;
  services.OpenInBrowser = [this](const std::string& address) {
    Opened.push_back(address);
    return true;
  };
  services.EnableBlurBehind = [](uint64_t, bool, const TBlurRegion&, bool, uint32_t) {
    return BlurServiceMissing;
  };
  TWin32Host host(std::move(services), GetModuleHandleW(nullptr));
  host.InstallAppMessageHook();

  HWND about = nullptr;
  HWND owner = nullptr;
  size_t windowsAfterSecondAbout = 0;
  bool openAfterAltF4 = false;
  // Queued before ShowAbout, which doesn't return until the window closes, so all of this runs
  // inside the About window's own loop.
  Owner.Probe([&] {
    const std::vector<HWND> windows = AboutWindows();
    // Any other number of windows leaves the handle null, and the ASSERT after the loop reports
    // it.
    if (windows.size() == 1) about = windows[0];
    owner = GetWindow(about, GW_OWNER);
    // Queued first, so that a second window's loop would run them too.
    Owner.Probe([&] {
      windowsAfterSecondAbout = AboutWindows().size();
      PostMessageW(about, WM_SYSKEYDOWN, VK_F4, (1 << 29) | 1);
      // Two probes deep, as the default handling of Alt+F4 would post its close: a window without
      // the filter would be gone by the time the inner one looks.
      Owner.Probe([&] {
        Owner.Probe([&] {
          openAfterAltF4 = IsWindow(about) != FALSE;
          SendMessageW(GetDlgItem(about, HomeBtId), BM_CLICK, 0, 0);
          // Ends the program from inside the modal loop. This is what lets the outer ShowAbout
          // return, and it leaves the quit message checked at the end.
          host.Terminate(0);
        });
      });
    });
    // The menu's About again while the window is open: no second window.
    host.ShowAbout();
  });
  host.ShowAbout();

  ASSERT_NE(about, nullptr);
  EXPECT_EQ(owner, host.Window());
  EXPECT_EQ(windowsAfterSecondAbout, 1u);
  EXPECT_TRUE(openAfterAltF4) << "Alt+F4 closed the About window";
  EXPECT_EQ(Opened, (std::vector<std::string>{DecodeText(HomePageAddress)}));
  EXPECT_TRUE(AboutWindows().empty());
  // The end of the program reaches the main loop as well.
  MSG message{};
  bool quit = false;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) quit |= message.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

// What the error box said, for the timer that reads it.
std::wstring* Told = nullptr;

// A link with nothing to open it: the program says so, naming the address
// and what to do, instead of doing nothing.
TEST_F(AboutWindowTest, HostTellsWhenNothingOpensALink) {
  TWin32HostServices services;
  services.SystemInfo = &System;
  services.OpenInBrowser = [](const std::string&) { return false; };
  services.EnableBlurBehind = [](uint64_t, bool, const TBlurRegion&, bool, uint32_t) {
    return BlurServiceMissing;
  };
  TWin32Host host(std::move(services), GetModuleHandleW(nullptr));
  std::wstring told;
  Owner.Probe([&] {
    const std::vector<HWND> windows = AboutWindows();
    ASSERT_EQ(windows.size(), 1u);
    // A timer looks for the error box from within the box's own loop; a
    // posted probe would be handled by the click's wait for the queue
    // first.
    Told = &told;
    // The timer belongs to no window, so whichever loop is running on the thread calls it, the
    // error box's included. Its callback can't capture, hence the global pointer, which has to be
    // set before the first tick.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND window, LPARAM) {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            // #32770 is the system's class for dialog boxes, message boxes among them. Once a text
            // has been collected, later ticks leave the box alone.
            if (std::wstring(name) != L"#32770" || !Told->empty()) return TRUE;
            EnumChildWindows(
                window,
                [](HWND child, LPARAM) {
                  wchar_t kind[16]{}, words[1024]{};
                  GetClassNameW(child, kind, 16);
                  GetWindowTextW(child, words, 1024);
                  // A message box shows its icon in a Static control too; that one has no text and
                  // is skipped.
                  if (_wcsicmp(kind, L"Static") == 0 && words[0] != 0) *Told += words;
                  return TRUE;
                },
                0);
            // Answers the box as its OK button would. The command is posted, not sent, so the
            // enumeration is finished before the box closes.
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            return TRUE;
          },
          0);
    });
    // Returns after the error box has been closed, so the timer has to be running before this line
    // and can be stopped right after it.
    SendMessageW(GetDlgItem(windows[0], HomeBtId), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    // Ends the About window's loop so that ShowAbout below returns and the text can be checked.
    host.Terminate(0);
  });
  host.ShowAbout();
  const std::string narrow = DecodeText(HomePageAddress);
  // Widening char by char gives the right text for ASCII characters alone.
  const std::wstring address(narrow.begin(), narrow.end());  // ASCII
  EXPECT_NE(told.find(L"Cannot open " + address + L": no program is set to open web pages"),
            std::wstring::npos)
      << std::string(told.begin(), told.end());
  EXPECT_NE(told.find(L"Default apps"), std::wstring::npos);
  MSG message{};
  // Takes out what Terminate left in the queue; a quit message still waiting there would end the
  // modal loop of a later test at once.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
}  // namespace vantorel
