#pragma once
// The About window: renders TAboutForm's state with Qt Widgets and forwards
// its clicks to TAboutForm's handlers.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "about/aboutform.h"

class QLabel;
class QToolButton;
class QWidget;

namespace vantorel {

class TAboutDialog : public QDialog {
  Q_OBJECT

 public:
  // Runs an event handler; an exception it raises is shown in the error box.
  using TGuard = std::function<void(const std::function<void()>& handler)>;

  // The controls carry their names as object names (HomeBt, BakImage, ...).
  // The system facts and the blur service come from the owner, which keeps
  // them alive while the window exists. Without a guard, an exception from a
  // link is shown in a stop box titled with the application's name.
  TAboutDialog(QWidget* owner, ISystemInfo& systemInfo, TOpenInBrowser openInBrowser,
               TEnableBlurBehind enableBlurBehind, TGuard guard = {});
  ~TAboutDialog() override;

  const TAboutForm& Form() const { return *AboutForm; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ApplyLook();
  void RunGuarded(const std::function<void()>& handler);

  std::unique_ptr<TAboutForm> AboutForm;
  TGuard Guard;

  QLabel* IconImage = nullptr;
  QLabel* TolvaneImage = nullptr;
  QLabel* TolvaneLabel = nullptr;
  QLabel* ProdNameLabel = nullptr;
  QWidget* BakPanel = nullptr;
  QLabel* BakImage = nullptr;
  QToolButton* ContactBt = nullptr;
  QToolButton* HomeBt = nullptr;
  QLabel* InfoLabel = nullptr;
  QToolButton* DonateBt = nullptr;
  QWidget* GoldPanel = nullptr;
};

}  // namespace vantorel
