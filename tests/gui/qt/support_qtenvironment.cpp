// Linked into every Qt-level test: one application on the offscreen platform,
// so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantorel_gui_test";
    static char* argv[] = {name, nullptr};
    App = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete App;
    App = nullptr;
  }

 private:
  QApplication* App = nullptr;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
