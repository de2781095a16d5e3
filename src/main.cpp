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

#include "about/extensioninfo.h"
#include "app/loadsampler.h"
#include "app/settings.h"
#include "gui/trayhost.h"
#include "platform/autostart.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/posix/procstat.h"
#include "platform/posix/regstore.h"
#include "platform/posix/xdgassoc.h"
#include "platform/process.h"
#include "platform/session.h"
#include "platform/tone.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

using namespace vantorel;

namespace {

constexpr const char* VersionText = "2.7 (build 027000)";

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
  // Only the first argument is compared, and before anything touches the display, so help and
  // version also work on a plain terminal.
  if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    PrintHelp();
    return 0;
  }
  if (argc > 1 && !std::strcmp(argv[1], "--version")) {
    std::printf("%s %s\n", DecodeText(ProductName).c_str(), VersionText);
    return 0;
  }
  std::setlocale(LC_ALL, "");
  // Checked before QApplication is constructed, because Qt aborts the process itself when it can't
  // connect to a display.
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "vantorel: no graphical display could be reached (check DISPLAY or "
                 "WAYLAND_DISPLAY); run it inside a desktop session.\n");
    return 1;
  }

  // Declared at function level, so the source outlives StopLoadSampling at the end.
  auto source = CreatePerfDataSource();
  try {
    StartLoadSampling(*source);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantorel: %s\n", error.what());
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
  QApplication::setDesktopFileName(QStringLiteral("vantorel"));
  Q_INIT_RESOURCE(menu);  // resources of a static library are registered by hand
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.svg")));
  // The program lives in the tray, so closing its last open window must not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::string> arguments;
  const QStringList qtArguments = QApplication::arguments();
  // Starts at 1 to skip the program's own name. Qt has already taken out the options it handles
  // itself.
  for (int i = 1; i < qtArguments.size(); ++i)
    arguments.push_back(qtArguments[i].toLocal8Bit().toStdString());

  auto registry = CreateUserRegistry(ConfigHome());
  auto autostart = CreateAutostart(ConfigHome());
  auto associations = CreateAssociationView();
  auto launcher = CreateLauncher();
  auto tone = CreateTone();
  TModuleLoadSampler sampler;

  TTrayHostServices services;
  // The struct carries plain pointers; the objects stay owned by the locals above, which outlive
  // the host's block.
  services.Sampler = &sampler;
  services.Tone = tone.get();
  services.Registry = registry.get();
  services.Autostart = autostart.get();
  services.CreateInstanceGuard = [](const std::string& name) { return CreateInstanceGuard(name); };
  services.DefaultLogFile = [] { return DefaultLogFile(); };
  // Captures associations and launcher by reference, so it must not be called after main returns.
  services.OpenInBrowser = [&](const std::string& address) {
    return OpenInBrowser(address, *associations, *launcher);
  };
  services.ExecutablePath = ExecutablePath();
  services.Arguments = arguments;

  int result = 0;
  {
    // The inner block destroys the host before sampling stops and before the services it points to
    // go away.
    TTrayHost host(std::move(services));

    // Signals reach the close query like a close from outside the program.
    std::unique_ptr<QSocketNotifier> signalNotifier;
    const int signalPipe = OpenCloseSignalPipe();
    // With a negative descriptor the program runs on without the notifier.
    if (signalPipe >= 0) {
      signalNotifier = std::make_unique<QSocketNotifier>(signalPipe, QSocketNotifier::Read);
      QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &host, [&] {
        // The notifier keeps firing while unread bytes remain, so the pipe is emptied before the
        // close is requested. This runs from the event loop, not inside a signal handler, so
        // ordinary code is allowed here.
        DrainCloseSignalPipe(signalPipe);
        host.CloseFromOutside();
      });
    }
    // Emitted when the session manager asks applications to save their state, as at logout. The
    // host as context object drops the connection when it is destroyed.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &host,
                     [&](QSessionManager&) { host.CloseFromOutside(); });

    host.Start();
    result = app.exec();
  }
  StopLoadSampling();
  return result;
}
