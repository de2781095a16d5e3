// The rules both renderers' hosts share: the services a host refuses to run
// without, the error box's text and its one box per message, and the tray
// hint as the notification area takes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "filebytes.h"
#include "gui/hostcommon.h"
#include "host_fakes.h"
#include "mainform_fakes.h"
#include "tempdir.h"

namespace vantorel::testing {
namespace {

TEST(HostServicesCheck, ACompleteSetPasses) {
  TServiceFakes fakes;
  EXPECT_NO_THROW(CheckHostServices(fakes.Services()));
}

TEST(HostServicesCheck, EachMissingServiceIsNamed) {
  struct TCase {
    const char* Name;
    std::function<void(THostServices&)> Remove;
    std::string Message;
  };
  const TCase cases[] = {
      {"SystemInfo", [](THostServices& s) { s.SystemInfo = nullptr; },
       "The tray host needs the system information"},
      {"OpenInBrowser", [](THostServices& s) { s.OpenInBrowser = nullptr; },
       "The tray host needs the browser launcher"},
      {"EnableBlurBehind", [](THostServices& s) { s.EnableBlurBehind = nullptr; },
       "The tray host needs the blur service"},
      // The first one missing is the one named.
      {"all three",
       [](THostServices& s) {
         s.SystemInfo = nullptr;
         s.OpenInBrowser = nullptr;
         s.EnableBlurBehind = nullptr;
       },
       "The tray host needs the system information"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TServiceFakes fakes;
    THostServices services = fakes.Services();
    c.Remove(services);
    try {
      CheckHostServices(services);
      ADD_FAILURE() << "passed without " << c.Name;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
  }
}

TEST(HostErrorText, EndsWithAFullStop) {
  struct TCase {
    std::u16string Message, Shown;
  };
  const TCase cases[] = {
      {u"CPU index out of bounds", u"CPU index out of bounds."},
      {u"Something else.", u"Something else."},
      {u"", u"."},
      {u"Wait...", u"Wait..."},
      {u"Version 2.7 failed", u"Version 2.7 failed."},
      {u"Can't open \u201cC:\\Temp\u201d", u"Can't open \u201cC:\\Temp\u201d."},
      {u"Line one.\n", u"Line one.\n."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Message.begin(), c.Message.end()));
    EXPECT_EQ(WithFullStop(c.Message), c.Shown);
  }
}

TEST(HostErrorText, CurrentErrorIsTheExceptionsMessage) {
  struct TCase {
    const char* What;
    std::function<void()> Throw;
    std::string Message;
  };
  class TOwnError : public std::exception {
   public:
    const char* what() const noexcept override { return "own error"; }
  };
  const TCase cases[] = {
      {"runtime_error", [] { throw std::runtime_error("Not enough timers available"); },
       "Not enough timers available"},
      {"invalid_argument", [] { throw std::invalid_argument("bad"); }, "bad"},
      {"own exception class", [] { throw TOwnError(); }, "own error"},
      {"an int", [] { throw 42; }, "Unknown error"},
      {"a string literal", [] { throw "text"; }, "Unknown error"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string message = "(nothing caught)";
    try {
      c.Throw();
    } catch (...) {
      message = CurrentErrorMessage();
    }
    EXPECT_EQ(message, c.Message);
  }
}

// Each line is in the file as soon as it is printed, before the file is
// closed: a program killed right after still leaves it.
TEST(HostErrorLine, NamesTheProgramAndIsFlushedAtOnce) {
  testfixture::TTempDir folder;
  const std::filesystem::path path = folder.Path() / "errors.txt";
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  PrintErrorLine(file, "Can't write to the log file");
  EXPECT_EQ(testfixture::ReadFile(path), "vantorel: Can't write to the log file\n");
  PrintErrorLine(file, "Fehler \xFC 100%s");
  EXPECT_EQ(testfixture::ReadFile(path),
            "vantorel: Can't write to the log file\nvantorel: Fehler \xFC 100%s\n");
  std::fclose(file);
}

TEST(HostErrorBoxes, OneBoxPerMessageWhileItIsOpen) {
  TOpenErrorBoxes boxes;
  EXPECT_EQ(boxes.Open(u"CPU index out of bounds"), u"CPU index out of bounds.");
  // The same failure on the next ticks, with or without its full stop.
  EXPECT_EQ(boxes.Open(u"CPU index out of bounds"), std::nullopt);
  EXPECT_EQ(boxes.Open(u"CPU index out of bounds."), std::nullopt);
  // Another message gets a box of its own.
  EXPECT_EQ(boxes.Open(u"Something else."), u"Something else.");
  EXPECT_TRUE(boxes.IsOpen(u"CPU index out of bounds."));
  EXPECT_TRUE(boxes.IsOpen(u"Something else."));

  // Once its box is closed, the same failure may show again; the other box
  // stays open.
  boxes.Close(u"CPU index out of bounds.");
  EXPECT_FALSE(boxes.IsOpen(u"CPU index out of bounds."));
  EXPECT_EQ(boxes.Open(u"CPU index out of bounds"), u"CPU index out of bounds.");
  EXPECT_EQ(boxes.Open(u"Something else."), std::nullopt);
}

TEST(HostErrorBoxes, ClosingAMessageNeverOpenedChangesNothing) {
  TOpenErrorBoxes boxes;
  ASSERT_TRUE(boxes.Open(u"Failure"));
  boxes.Close(u"Other.");
  boxes.Close(u"Failure");  // without the full stop it is not the box's text
  EXPECT_TRUE(boxes.IsOpen(u"Failure."));
  EXPECT_EQ(boxes.Open(u"Failure"), std::nullopt);
}

TEST(TrayHintText, LineBreaksAndLength) {
  const std::u16string longest(MaxTrayHintLength, u'x');
  struct TCase {
    const char* What;
    std::u16string Hint, Shown;
  };
  const TCase cases[] = {
      {"plain", u"Vantorel (active)", u"Vantorel (active)"},
      {"CR LF becomes LF", u"Vantorel (paused)\r\nClick to reactivate...",
       u"Vantorel (paused)\nClick to reactivate..."},
      {"every CR LF", u"a\r\nb\r\n\r\nc", u"a\nb\n\nc"},
      {"LF alone stays", u"a\nb", u"a\nb"},
      {"CR alone stays", u"a\rb\r", u"a\rb\r"},
      {"CR CR LF keeps the first CR", u"a\r\r\nb", u"a\r\nb"},
      {"empty", u"", u""},
      {"the longest fits", longest, longest},
      {"one more is cut", longest + u"y", longest},
      {"cut after the breaks are made", u"\r\n" + longest, u"\n" + longest.substr(1)},
      {"a CR LF makes room", longest.substr(2) + u"\r\nz", longest.substr(2) + u"\nz"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::u16string shown = TrayHint(c.Hint);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_LE(shown.size(), MaxTrayHintLength);
  }
}

}  // namespace
}  // namespace vantorel::testing
