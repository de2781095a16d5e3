// The window logic's headers beside the window system's own: they must build
// together, and our message and key numbers must be the system's.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include "app/loadsampler.h"
#include "app/mainform.h"
#include "app/view.h"

namespace vantorel {
namespace {

TEST(WindowNamesTest, MessageAndKeyNumbersAreTheSystems) {
  EXPECT_EQ(static_cast<unsigned>(TWindowMessage::CloseRequest),
            static_cast<unsigned>(WM_USER + 1));
  EXPECT_EQ(static_cast<unsigned>(TWindowMessage::BusyBeep), static_cast<unsigned>(WM_USER + 2));
  EXPECT_EQ(static_cast<unsigned>(TWindowMessage::SysKeyDown),
            static_cast<unsigned>(WM_SYSKEYDOWN));
  EXPECT_EQ(static_cast<uint64_t>(TVirtualKey::F4), static_cast<uint64_t>(VK_F4));
}

}  // namespace
}  // namespace vantorel
