// The floor the program is measured against: a bare Qt tray icon with a
// 100 ms timer that does nothing.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap picture(16, 16);
  picture.fill(Qt::darkGreen);
  QSystemTrayIcon tray{QIcon(picture)};
  tray.show();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(100);
  return app.exec();
}
