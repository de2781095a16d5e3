#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/programdir.h"
#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

// Sets a locale for one test and puts the previous one back.
class TLocale {
 public:
  explicit TLocale(const char* name) : Previous(std::setlocale(LC_ALL, nullptr)) {
    Ok = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~TLocale() { std::setlocale(LC_ALL, Previous.c_str()); }
  bool Ok = false;

 private:
  std::string Previous;
};

struct TConvCase {
  const char* Name;
  std::string Ansi;
  std::u16string Wide;
};

TEST(TextConv, Utf8LocaleRoundTrips) {
  TLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.Ok);
  const TConvCase cases[] = {
      {"empty", "", u""},
      {"ascii", "Vantorel 2.7", u"Vantorel 2.7"},
      {"two-byte",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DFe"},
      {"three-byte", "\xE2\x82\xAC 5", u"\u20AC 5"},
      {"four-byte (surrogate pair)", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AnsiToWide(c.Ansi), c.Wide);
    EXPECT_EQ(WideToAnsi(c.Wide), c.Ansi);
  }
}

TEST(TextConv, BrokenInputIsReplacedNotDropped) {
  TLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.Ok);
  EXPECT_EQ(AnsiToWide("a\xFF"
                       "b"),
            u"a\uFFFDb");
  EXPECT_EQ(AnsiToWide("a\xC3"), u"a\uFFFD");  // cut-off sequence at the end
  EXPECT_EQ(AnsiToWide("\xE2\x82"
                       "x"),
            u"\uFFFD\uFFFDx");
  // Unpaired surrogates cannot be written in any charset.
  EXPECT_EQ(WideToAnsi(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
  EXPECT_EQ(WideToAnsi(std::u16string{char16_t(0xDC00)}), "?");
  EXPECT_EQ(WideToAnsi(std::u16string{u'x', char16_t(0xD83D)}), "x?");
}

TEST(TextConv, CharactersTheCharsetLacksBecomeQuestionMarks) {
  TLocale locale("C");
  ASSERT_TRUE(locale.Ok);
  EXPECT_EQ(WideToAnsi(u"caf\u00E9 \u20AC \U0001F600!"), "caf? ? ?!");
  EXPECT_EQ(AnsiToWide("plain ascii"), u"plain ascii");
}

TEST(ProgramDir, KeepsTheFolderWithItsTrailingSlash) {
  const struct {
    std::string Path, Dir;
  } cases[] = {
      {"/usr/bin/vantorel", "/usr/bin/"},
      {"/vantorel", "/"},
      {"/opt/my apps/v/vantorel (deleted)", "/opt/my apps/v/"},
      {"vantorel", ""},
      {"", ""},
      // A backslash is an ordinary character of a Linux file name.
      {"/opt/a\\b/vantorel", "/opt/a\\b/"},
      {"a\\b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    SetProgramDir(c.Path);
    EXPECT_EQ(ProgramDir, c.Dir);
  }
  SetProgramDir("/a/b");
  ClearProgramDir();
  EXPECT_TRUE(ProgramDir.empty());
}

}  // namespace
}  // namespace vantorel
