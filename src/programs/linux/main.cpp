// Wiring only: the services of this platform, the Qt application and the
// window logic.
#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/loadsampler.h"
#include "gui/qt/trayhost.h"
#include "platform/posix/session.h"
#include "programs/processorsource.h"
#include "programs/programservices.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

using namespace vantorel;

namespace {

constexpr const char* VersionText = ProgramVersion;

void PrintHelp() {
  std::printf(
      "Usage: vantorel [/autorun]\n"
      "Shows the load of the busiest processor as a gauge in the notification area.\n"
      "\n"
      "  /autorun     started at login (recorded as \"Open\" in the event log)\n"
      "  --help       show this help and exit\n"
      "  --version    show the version and exit\n"
      "\n"
      "Right-click the tray icon for the menu.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    PrintHelp();
    return 0;
  }
  if (argc > 1 && !std::strcmp(argv[1], "--version")) {
    std::printf("%s %s\n", DecodeText(ProductName).c_str(), VersionText);
    return 0;
  }
  std::setlocale(LC_ALL, "");
  const TDisplayChoice display = ChooseDisplay();
  if (!display.Usable) {
    std::fprintf(stderr,
                 "vantorel: no graphical display can be reached: %s; run it inside a desktop "
                 "session.\n",
                 display.Problem.c_str());
    return 1;
  }

  const TProcessorSource source = CreateProgramProcessorSource();
  try {
    StartLoadSampling(source);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantorel: %s\n", error.what());
    return 1;
  }

  // The arguments as the system gave them: Qt takes its own options out of
  // argv, and "-reverse /autorun" must not read as "/autorun" first.
  std::vector<std::string> arguments(argv + 1, argv + argc);

  // A stale WAYLAND_DISPLAY would make Qt abort; the X display answers.
  std::vector<char*> qtArgv(argv, argv + argc);
  char platformOption[] = "-platform";
  char platformX11[] = "xcb";
  if (display.UseX11) {
    qtArgv.push_back(platformOption);
    qtArgv.push_back(platformX11);
  }
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);

  // Each change of the 16 x 16 tray icon goes to the X server as an image.
  // Through a shared-memory segment Qt waits for the server to be done with
  // it, about three context switches per change; over the socket it costs
  // a tenth less processor time in the program and none of those switches.
  // QT_XCB_NO_MITSHM is Qt's debugging variable: a value given by the user
  // stays. Other window systems ignore it.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

  QApplication app(qtArgc, qtArgv.data());
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  QApplication::setDesktopFileName(QStringLiteral("com.tolvane.Vantorel"));
  Q_INIT_RESOURCE(menu);  // resources of a static library are registered by hand
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.svg")));
  QApplication::setQuitOnLastWindowClosed(false);

  // What Qt left are ours; of options, we know only those handled above.
  const QStringList leftArguments = QApplication::arguments();
  for (int i = 1; i < leftArguments.size(); ++i)
    if (leftArguments[i].startsWith(QLatin1Char('-')))
      std::fprintf(stderr, "vantorel: unknown option '%s' ignored\n",
                   leftArguments[i].toLocal8Bit().constData());

  // Every service of the program is made here; the renderer only hands them on.
  TProgramServices program;
  TTrayHostServices services = program.HostServices(arguments);

  int result = 0;
  {
    TTrayHost host(std::move(services));

    // Signals reach the close query like a close from outside the program.
    std::unique_ptr<QSocketNotifier> closeNotifier;
    auto closeRequests = CreateSignalCloseRequests();
    if (closeRequests) {
      closeNotifier =
          std::make_unique<QSocketNotifier>(closeRequests->Descriptor(), QSocketNotifier::Read);
      QObject::connect(closeNotifier.get(), &QSocketNotifier::activated, &host, [&] {
        if (closeRequests->Take() > 0) host.CloseFromOutside();
      });
    }
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &host, [&](QSessionManager& manager) {
          host.CommitSessionData(
              [&](QSessionManager::RestartHint hint) { manager.setRestartHint(hint); });
        });
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &host, [](QSessionManager& manager) {
      manager.setRestartHint(QSessionManager::RestartNever);
    });
    // The session manager's quit ends the loop without our close.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &host, [&] { host.FinalCloseQuery(); });

    host.Start();
    result = app.exec();
  }
  StopLoadSampling();
  return result;
}
