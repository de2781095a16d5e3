#pragma once
// The About window's logic, free of any toolkit: the texts it shows, the
// pages its links open, and the look it takes when shown. The Qt dialog
// (gui/aboutdialog.h) renders this state and forwards its events here.
#include <cstdint>
#include <functional>
#include <string>

#include "about/gradient.h"
#include "platform/blur.h"
#include "platform/sysinfo.h"

namespace vantorel {

// Opens a web address in the user's browser; false when it could not.
using TOpenInBrowser = std::function<bool(const std::string& address)>;
// Handles the events already waiting in the queue, then returns.
using TProcessMessages = std::function<void()>;
using TEnableBlurBehind =
    std::function<int32_t(uint64_t windowId, bool enable, const TBlurRegion& region,
                          bool transitionOnMaximized, uint32_t flags)>;

class TAboutForm {
 public:
  // Colours: red in the lowest byte, then green, then blue.
  static constexpr uint32_t GlassColor = 2306633;       // dark brown, the designed colour
  static constexpr uint32_t FlatColor = 15790320;       // light grey without blur service
  static constexpr uint32_t GoldPanelColor = 5677;      // very dark brown strip on the left
  static constexpr uint32_t BakPanelColor = 10659756;   // warm grey, the gradient's base
  static constexpr uint32_t GradientCorner = 15724785;  // near white
  static constexpr uint32_t LabelTextColor = 65793;     // near black, so glass keeps it opaque
  static constexpr uint32_t ButtonTextColor = 4934475;  // dark grey
  static constexpr int ClientWidth = 400;
  static constexpr int ClientHeight = 170;
  static constexpr int BakImageWidth = 200;
  static constexpr int BakImageHeight = 100;
  // Glass frame margins reaching into the client area.
  static constexpr int GlassLeft = 50;
  static constexpr int GlassTop = 0;
  static constexpr int GlassRight = 50;
  static constexpr int GlassBottom = 25;

  TAboutForm(ISystemInfo& system, TOpenInBrowser openInBrowser, TProcessMessages processMessages,
             TEnableBlurBehind enableBlurBehind);

  // Sets the captions and hints.
  void FormCreate();
  // Runs at every showing: asks for blur behind the top strip, picks the
  // look from the answer and paints the gradient.
  void FormShow(uint64_t windowId, int clientWidth);

  // Link handlers: pending events first, then the page; a failed launch is
  // not reported.
  void TolvaneLabelClick();
  void HomeBtClick();
  void DonateBtClick();
  void ContactBtClick();

  // The pages the links open.
  std::string TolvaneAddress() const;
  std::string HomeAddress() const;
  std::string DonateAddress() const;
  std::string ContactAddress() const;

  // Texts set by FormCreate.
  std::u16string ProdNameCaption;
  std::u16string TolvaneCaption;
  std::u16string InfoCaption;
  std::u16string HomeHint;
  std::u16string DonateHint;
  std::u16string ContactHint;

  // Look set by FormShow; the designed state until then.
  uint32_t Color = GlassColor;
  bool GlassFrame = false;
  bool GoldPanelVisible = true;
  TBlurRegion BlurRegion;
  int32_t BlurStatus = BlurServiceMissing;
  TBitmap24 BakImage;

 private:
  void OpenPage(const std::string& address);

  ISystemInfo& System;
  TOpenInBrowser OpenInBrowser;
  TProcessMessages ProcessMessages;
  TEnableBlurBehind EnableBlur;
};

}  // namespace vantorel
