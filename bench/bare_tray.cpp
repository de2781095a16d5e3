// The floor the program is measured against: a bare Qt tray icon with a
// 100 ms timer that does nothing. With --pread, each tick also reads
// /proc/stat, as any gauge built on it must: the floor for those.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>

int main(int argc, char** argv) {
  const bool readStat = argc > 1 && std::strcmp(argv[1], "--pread") == 0;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap picture(16, 16);
  picture.fill(Qt::darkGreen);
  QSystemTrayIcon tray{QIcon(picture)};
  tray.show();
  QTimer timer;
  static char text[16384];
  const int fd = readStat ? open("/proc/stat", O_RDONLY | O_CLOEXEC) : -1;
  if (fd >= 0)
    QObject::connect(&timer, &QTimer::timeout,
                     [fd] { [[maybe_unused]] const ssize_t n = pread(fd, text, sizeof text, 0); });
  else
    QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(100);
  return app.exec();
}
