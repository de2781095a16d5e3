#include "about/aboutform.h"

#include <utility>

#include "about/machineid.h"
#include "platform/base/systemtext.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {

TAboutForm::TAboutForm(ISystemInfo& system, TOpenInBrowser openInBrowser,
                       TProcessMessages processMessages, TEnableBlurBehind enableBlurBehind)
    : System(system),
      OpenInBrowser(std::move(openInBrowser)),
      ProcessMessages(std::move(processMessages)),
      EnableBlur(std::move(enableBlurBehind)) {}

void TAboutForm::FormCreate() {
  ProdNameCaption = u"  " + AnsiToWide(DecodeText(ProductTitle)) + u"  ";
  // The label shows the address without its scheme ("http://").
  const std::u16string site = AnsiToWide(DecodeText(MakerSiteAddress));
  TolvaneCaption = u"  " + (site.size() > 7 ? site.substr(7) : std::u16string()) + u"  ";
  InfoCaption = u"version " + AnsiToWide(ProgramVersion) + u"\r\n\r\n" +
                AnsiToWide(DecodeText(InfoText1)) + u"\r\n" + AnsiToWide(DecodeText(InfoText2));
  HomeHint = u"Visit our home page";
  DonateHint = u"Support " + AnsiToWide(DecodeText(ProductName)) + u" today!";
  ContactHint = u"Send us your comments or suggestions";
}

void TAboutForm::FormShow(uint64_t windowId, int clientWidth) {
  BlurRegion = TBlurRegion{50, 0, clientWidth - 50, 50};
  BlurStatus = EnableBlur ? EnableBlur(windowId, true, BlurRegion, false,
                                       BlurBehindEnable | BlurBehindRegion)
                          : BlurServiceMissing;
  // Only a missing service gives the flat look; a failed request still has
  // a compositor, so the frame stays glass. Both looks are set in full, as
  // a compositor may come or go between two showings.
  const bool glass = BlurStatus != BlurServiceMissing;
  Color = glass ? GlassColor : FlatColor;
  GlassFrame = glass;
  GoldPanelVisible = glass;
  BakImage = PaintGradient(GradientCorner, BakPanelColor, BakImageWidth, BakImageHeight);
}

std::string TAboutForm::TolvaneAddress() const {
  return DecodeText(MakerSiteAddress);
}
std::string TAboutForm::HomeAddress() const {
  return DecodeText(HomePageAddress);
}
std::string TAboutForm::DonateAddress() const {
  return DecodeText(DonatePageAddress);
}

std::string TAboutForm::ContactAddress() const {
  // The product name goes out in its stored form, and nothing is
  // percent-encoded: the page decodes both values itself.
  std::string query = DecodeText(ContactNameKey);
  query += ProductName;
  query += '&';
  query += DecodeText(ContactIdKey);
  query += MachineIdString(System);
  return DecodeText(ContactPageAddress) + "?" + query;
}

void TAboutForm::OpenPage(const std::string& address) {
  if (OpenInBrowser) (void)OpenInBrowser(address);  // a failed launch leaves no trace
}

void TAboutForm::TolvaneLabelClick() {
  if (ProcessMessages) ProcessMessages();
  OpenPage(TolvaneAddress());
}

void TAboutForm::HomeBtClick() {
  if (ProcessMessages) ProcessMessages();
  OpenPage(HomeAddress());
}

void TAboutForm::DonateBtClick() {
  if (ProcessMessages) ProcessMessages();
  OpenPage(DonateAddress());
}

void TAboutForm::ContactBtClick() {
  if (ProcessMessages) ProcessMessages();
  OpenPage(ContactAddress());
}

}  // namespace vantorel
