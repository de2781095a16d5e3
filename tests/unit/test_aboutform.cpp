#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/aboutform.h"
#include "about/machineid.h"
#include "fake_systeminfo.h"
#include "platform/base/systemtext.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

// The arguments of one blur request. MakeForm fills it by position, so the order of the fields
// must match the braces there.
struct TBlurCall {
  uint64_t WindowId;
  bool Enable;
  TBlurRegion Region;
  bool Transition;
  uint32_t Flags;
};

// Records what the window asks of its surroundings, in order.
struct TRecorder {
  std::vector<std::string> Events;
  std::vector<TBlurCall> BlurCalls;
  bool LaunchResult = true;
  int32_t BlurStatus = BlurServiceMissing;
  bool LaunchThrows = false;

  // The callbacks keep a pointer to this recorder, so it must outlive the form and stay where it
  // is; the tests declare it before the form. LaunchResult, LaunchThrows and BlurStatus are read
  // at the time of the call, so a test may change them after the form is made.
  TAboutForm MakeForm(ISystemInfo& system) {
    return TAboutForm(
        system,
        [this](const std::string& address) {
          // Noted before the throw, so a failed attempt is recorded too.
          Events.push_back("open " + address);
          if (LaunchThrows) throw std::runtime_error("Invalid data type for ''");
          return LaunchResult;
        },
        [this] { Events.push_back("process"); },
        [this](uint64_t windowId, bool enable, const TBlurRegion& region, bool transition,
               uint32_t flags) {
          BlurCalls.push_back({windowId, enable, region, transition, flags});
          return BlurStatus;
        });
  }
};

TEST(AboutFormTest, CreationSetsCaptionsAndHints) {
  TFakeSystemInfo system;
  TRecorder recorder;
  TAboutForm form = recorder.MakeForm(system);
  form.FormCreate();

  const std::u16string title = AnsiToWide(DecodeText(ProductTitle));
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(form.ProdNameCaption, u"  " + title + u"  ");

  // The maker label drops the first seven characters ("http://").
  const std::u16string site = AnsiToWide(DecodeText(MakerSiteAddress));
  ASSERT_GT(site.size(), 7u);
  EXPECT_EQ(site.substr(0, 7), u"http://");
  EXPECT_EQ(form.TolvaneCaption, u"  " + site.substr(7) + u"  ");

  EXPECT_EQ(form.InfoCaption, u"version " + AnsiToWide(ProgramVersion) + u"\r\n\r\n" +
                                  AnsiToWide(DecodeText(InfoText1)) + u"\r\n" +
                                  AnsiToWide(DecodeText(InfoText2)));
  EXPECT_EQ(form.HomeHint, u"Visit our home page");
  // The hint shows the decoded name, not the stored form.
  const std::u16string name = AnsiToWide(DecodeText(ProductName));
  EXPECT_EQ(form.DonateHint, u"Support " + name + u" today!");
  EXPECT_EQ(form.DonateHint.find(AnsiToWide(ProductName)), std::u16string::npos);
  EXPECT_EQ(form.ContactHint, u"Send us your comments or suggestions");
  // Creation neither opens pages nor asks for blur.
  EXPECT_TRUE(recorder.Events.empty());
  EXPECT_TRUE(recorder.BlurCalls.empty());
}

// Expected is a function, not a text, because the contact address depends on the system that the
// test creates. The lambdas in the table capture nothing and so convert to plain function
// pointers.
struct TLinkCase {
  const char* Control;
  void (TAboutForm::*Handler)();
  std::string (*Expected)(ISystemInfo&);
};

class AboutFormLinkTest : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(AboutFormLinkTest, PendingEventsFirstThenOneLaunchOfTheAddress) {
  // The launch result must make no difference to the events: the same two are expected, in the
  // same order, and no second attempt after a failure.
  for (bool launchWorks : {true, false}) {
    SCOPED_TRACE(std::string(GetParam().Control) +
                 (launchWorks ? " launch works" : " launch fails"));
    TFakeSystemInfo system;
    TRecorder recorder;
    recorder.LaunchResult = launchWorks;
    TAboutForm form = recorder.MakeForm(system);
    form.FormCreate();
    // Taken after FormCreate, which sets the caption, so that only the click can account for a
    // change.
    const std::u16string captionBefore = form.TolvaneCaption;
    const uint32_t colourBefore = form.Color;

    (form.*GetParam().Handler)();

    const std::vector<std::string> expected = {"process", "open " + GetParam().Expected(system)};
    EXPECT_EQ(recorder.Events, expected);
    // A failed launch leaves no trace in the window.
    EXPECT_EQ(form.TolvaneCaption, captionBefore);
    EXPECT_EQ(form.Color, colourBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AboutFormLinkTest,
    ::testing::Values(TLinkCase{"TolvaneLabel", &TAboutForm::TolvaneLabelClick,
                                [](ISystemInfo&) { return DecodeText(MakerSiteAddress); }},
                      TLinkCase{"HomeBt", &TAboutForm::HomeBtClick,
                                [](ISystemInfo&) { return DecodeText(HomePageAddress); }},
                      TLinkCase{"DonateBt", &TAboutForm::DonateBtClick,
                                [](ISystemInfo&) { return DecodeText(DonatePageAddress); }},
                      TLinkCase{"ContactBt", &TAboutForm::ContactBtClick,
                                [](ISystemInfo& system) {
                                  // The address is put together here independently of
                                  // ContactAddress, with the product name in its stored form.
                                  return DecodeText(ContactPageAddress) + "?" +
                                         DecodeText(ContactNameKey) + ProductName + "&" +
                                         DecodeText(ContactIdKey) + MachineIdString(system);
                                }}),
    [](const ::testing::TestParamInfo<TLinkCase>& info) {
      // The control name becomes part of the test name, so it must be unique and hold only
      // letters, digits or underscores.
      return std::string(info.param.Control);
    });

TEST(AboutFormTest, ContactAddressParsesBackIntoItsParts) {
  TFakeSystemInfo system;
  TRecorder recorder;
  TAboutForm form = recorder.MakeForm(system);
  const std::string address = form.ContactAddress();

  const std::string page = DecodeText(ContactPageAddress);
  ASSERT_EQ(address.compare(0, page.size(), page), 0) << address;
  ASSERT_EQ(address.at(page.size()), '?');
  std::string rest = address.substr(page.size() + 1);

  const std::string nameKey = DecodeText(ContactNameKey);
  ASSERT_EQ(rest.compare(0, nameKey.size(), nameKey), 0) << rest;
  rest.erase(0, nameKey.size());

  // The product name travels in its stored form, undecoded; the stored form
  // holds no "&", so the first "&" ends it.
  const std::size_t amp = rest.find('&');
  ASSERT_NE(amp, std::string::npos);
  EXPECT_EQ(rest.substr(0, amp), std::string(ProductName));
  EXPECT_EQ(DecodeText(rest.substr(0, amp)), DecodeText(ProductName));
  rest.erase(0, amp + 1);

  const std::string idKey = DecodeText(ContactIdKey);
  ASSERT_EQ(rest.compare(0, idKey.size(), idKey), 0) << rest;
  rest.erase(0, idKey.size());

  // What remains is the identification string, nothing percent-encoded.
  EXPECT_EQ(rest, MachineIdString(system));
  EXPECT_EQ(DecodeText(rest),
            DecodeText(MachineIdPrefix) + "|0BADF00D|0|" + BuildNumber + "|studio-pc|");
  EXPECT_EQ(address.find('%'), std::string::npos);
}

TEST(AboutFormTest, LauncherErrorReachesTheCaller) {
  TFakeSystemInfo system;
  TRecorder recorder;
  recorder.LaunchThrows = true;
  TAboutForm form = recorder.MakeForm(system);
  // The click lets the exception through instead of treating it like a launch that returned false.
  EXPECT_THROW(form.HomeBtClick(), std::runtime_error);
}

struct TLookCase {
  int32_t Status;
  uint32_t Colour;
  bool Glass;
  bool GoldPanel;
};

class AboutFormLookTest : public ::testing::TestWithParam<TLookCase> {};

TEST_P(AboutFormLookTest, BlurStatusChoosesTheLook) {
  const TLookCase& c = GetParam();
  TFakeSystemInfo system;
  TRecorder recorder;
  recorder.BlurStatus = c.Status;
  TAboutForm form = recorder.MakeForm(system);
  form.FormCreate();
  // The width of 400 gives the region checked below: it starts 50 from the left and ends at 400 -
  // 50 = 350.
  form.FormShow(0x4200007u, 400);

  ASSERT_EQ(recorder.BlurCalls.size(), 1u);
  const TBlurCall& call = recorder.BlurCalls[0];
  EXPECT_EQ(call.WindowId, 0x4200007u);
  EXPECT_TRUE(call.Enable);
  EXPECT_EQ(call.Region.Left, 50);
  EXPECT_EQ(call.Region.Top, 0);
  EXPECT_EQ(call.Region.Right, 350);
  EXPECT_EQ(call.Region.Bottom, 50);
  EXPECT_FALSE(call.Transition);
  EXPECT_EQ(call.Flags, 3u);

  EXPECT_EQ(form.BlurStatus, c.Status);
  EXPECT_EQ(form.Color, c.Colour);
  EXPECT_EQ(form.GlassFrame, c.Glass);
  EXPECT_EQ(form.GoldPanelVisible, c.GoldPanel);
  // The gradient is painted in either look.
  ASSERT_EQ(form.BakImage.Width, 200);
  // The size is settled before pixels are read, as the two looked at are opposite corners, (0, 0)
  // and (199, 99).
  ASSERT_EQ(form.BakImage.Height, 100);
  EXPECT_EQ(form.BakImage.Pixel(0, 0).Red, 241);
  EXPECT_EQ(form.BakImage.Pixel(199, 99).Blue, 162);
}

// Only -1 gives the plain look. The other negative values, zero and 1 all give the glass one, so a
// test for success or for a negative status would choose wrongly.
INSTANTIATE_TEST_SUITE_P(Statuses, AboutFormLookTest,
                         ::testing::Values(TLookCase{-1, 15790320, false, false},
                                           TLookCase{0, 2306633, true, true},
                                           TLookCase{-2147467259, 2306633, true, true},
                                           TLookCase{-2, 2306633, true, true},
                                           TLookCase{1, 2306633, true, true}));

TEST(AboutFormTest, BlurRegionFollowsClientWidth) {
  const int widths[][2] = {{400, 350}, {500, 450}, {100, 50}};
  // A new form and recorder for each width keep the count of blur calls at one. The right edge
  // stays 50 short of the width: 500 gives 450.
  for (const auto& w : widths) {
    SCOPED_TRACE(w[0]);
    TFakeSystemInfo system;
    TRecorder recorder;
    TAboutForm form = recorder.MakeForm(system);
    form.FormShow(1, w[0]);
    ASSERT_EQ(recorder.BlurCalls.size(), 1u);
    EXPECT_EQ(recorder.BlurCalls[0].Region.Right, w[1]);
    // The form keeps the region it passed on, so the field and the recorded call must agree.
    EXPECT_EQ(form.BlurRegion.Right, w[1]);
  }
}

// A compositor may start or stop between two showings: each showing sets
// the whole look again.
TEST(AboutFormTest, EachShowingSetsTheWholeLook) {
  TFakeSystemInfo system;
  TRecorder recorder;
  TAboutForm form = recorder.MakeForm(system);
  // The one form goes from plain to glass, back and to glass again, so a field set in only one of
  // the two looks would keep its old value and be noticed.
  const int32_t statuses[] = {-1, 0, -1, -2147467259};
  for (int32_t status : statuses) {
    SCOPED_TRACE(status);
    recorder.BlurStatus = status;
    form.FormShow(9, 400);
    const bool glass = status != -1;
    EXPECT_EQ(form.Color, glass ? 2306633u : 15790320u);
    EXPECT_EQ(form.GlassFrame, glass);
    EXPECT_EQ(form.GoldPanelVisible, glass);
  }
  // One request for each showing: the form asks again even after a status of -1.
  EXPECT_EQ(recorder.BlurCalls.size(), 4u);
}

}  // namespace
}  // namespace vantorel
