#pragma once
// A Qt tray host made from fakes, for the Qt renderer's tests: each fake is
// a member the test can look into.
#include <gtest/gtest.h>

#include <memory>

#include "gui/qt/trayhost.h"
#include "host_fakes.h"
#include "mainform_fakes.h"

namespace vantorel::testing {

class TQtHostFixture : public ::testing::Test, protected TServiceFakes {
 protected:
  TQtHostFixture() : Host(std::make_unique<TTrayHost>(Services())) {}

  std::unique_ptr<TTrayHost> Host;
};

}  // namespace vantorel::testing
