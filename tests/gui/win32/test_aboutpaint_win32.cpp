// The About window's glass: each pixel's coverage learnt from two
// renderings, one over black and one over white, laid over the tint.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "gui/win32/aboutpaint.h"

namespace vantorel {
namespace {

TEST(AboutGlassPixel, CoverageFromTheTwoRenderings) {
  const uint32_t tint = 0xAA312117u;  // brown at 170, premultiplied
  struct TCase {
    uint32_t OverBlack, OverWhite, Expected;
    const char* What;
  };
  const TCase cases[] = {
      {0x00000000u, 0x00FFFFFFu, tint, "nothing drawn: the glass tint"},
      {0x00ACA7A2u, 0x00ACA7A2u, 0xFFACA7A2u, "opaque content stays as it is"},
      {0x00010101u, 0x00010101u, 0xFF010101u, "opaque near-black text"},
      // Half covered by white: 128 over black, 255 over white; the other
      // half lets 127/255 of the tint through.
      {0x00808080u, 0x00FFFFFFu, 0xD598908Bu, "half covered"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const uint32_t got = GlassPixel(c.OverBlack, c.OverWhite, tint);
    EXPECT_EQ(got, c.Expected) << std::hex << got;
  }
}

}  // namespace
}  // namespace vantorel
