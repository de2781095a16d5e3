// What the system facts promise on every system; each build runs it against
// its own (Linux here, Windows under Wine). How each fact is read is each
// system's own test.
#include <gtest/gtest.h>

#include "platform/sysinfo.h"

namespace vantorel {
namespace {

TEST(SystemInfo, BothFactsAreThereAndStable) {
  const auto info = CreateSystemInfo();
  const auto name = info->ComputerName();
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
  EXPECT_EQ(info->ComputerName(), name);
  const auto serial = info->TempVolumeSerialNumber();
  ASSERT_TRUE(serial.has_value());
  EXPECT_EQ(CreateSystemInfo()->TempVolumeSerialNumber(), serial);
}

}  // namespace
}  // namespace vantorel
