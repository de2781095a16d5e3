// The host side of a StatusNotifierItem tray, for the e2e tests: registers as
// a host with the session's watcher so that programs show their items over
// D-Bus, and reads back what an item offers, as a panel would.
//
//   sni_host serve                  register as the host; runs until killed
//   sni_host items                  the registered items, one a line
//   sni_host show ITEM              status, pixmaps and menu of an item
//   sni_host activate ITEM          a left click on the item
//   sni_host click ITEM LABEL       a click on the item's menu entry LABEL
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>
#include <cstdio>

namespace {

// The watcher's bus name is also its interface name, so calls to it pass this constant twice.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Buffered: the short commands rely on the flush when this object is destroyed at exit, while
// Serve has to flush for itself.
QTextStream Out(stdout);

// Being noreturn, it can stand as the last statement of functions that return a value, such as
// Click.
[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "sni_host: %s\n", what.toLocal8Bit().constData());
  std::exit(1);
}

// Blocks for up to 5000 ms. An error reply, a timeout included, ends the program through Fail, so
// callers only get replies that succeeded.
QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ErrorMessage)
    Fail(method + QStringLiteral(": ") + reply.errorMessage());
  return reply;
}

// Get wraps its result in a D-Bus variant, which is unwrapped here. A reply without arguments
// gives an invalid QVariant, which callers read as an empty value.
QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const QString& name) {
  const QDBusMessage reply = Call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {interface, name});
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// An item is registered as "service" or "service/path".
struct TItem {
  QString Service;
  QString Path = QStringLiteral("/StatusNotifierItem");
};

// Splits at the first slash and keeps it in the path: ":1.42/tray/a" gives service ":1.42" and
// path "/tray/a", while ":1.42" alone keeps the default path.
TItem ItemOf(const QString& text) {
  TItem item;
  const qsizetype slash = text.indexOf(QLatin1Char('/'));
  item.Service = slash < 0 ? text : text.left(slash);
  if (slash >= 0) item.Path = text.mid(slash);
  return item;
}

struct TMenuEntry {
  int Id;
  QString Label;
};

// Walks one menu node: id, properties, then an array of children, each a node of the same shape
// inside a variant. The reads must follow that order, as the argument is a forward-only stream.
// Nodes are appended parent first, and one without a label, such as a separator, is left out
// though its children are still visited.
void ReadLayout(const QDBusArgument& argument, QList<TMenuEntry>& entries) {
  int id = 0;
  QVariantMap properties;
  argument.beginStructure();
  argument >> id >> properties;
  if (properties.contains(QStringLiteral("label")))
    entries.append({id, properties.value(QStringLiteral("label")).toString()});
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    ReadLayout(child.variant().value<QDBusArgument>(), entries);
  }
  argument.endArray();
  argument.endStructure();
}

// Asks for the layout from the root, id 0, with depth -1 for all levels and only the label
// property. The reply's first argument is a revision number, so the tree is read from the second.
QList<TMenuEntry> MenuOf(const TItem& item) {
  const QString menu = Property(item.Service, item.Path, ItemInterface, QStringLiteral("Menu"))
                           .value<QDBusObjectPath>()
                           .path();
  const QDBusMessage reply = Call(item.Service, menu, MenuInterface, QStringLiteral("GetLayout"),
                                  {0, -1, QStringList{QStringLiteral("label")}});
  QList<TMenuEntry> entries;
  ReadLayout(reply.arguments().value(1).value<QDBusArgument>(), entries);
  return entries;
}

// Takes a bus name made from the process id, so that several hosts can coexist, and does so before
// giving that name to the watcher.
int Serve() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(getpid());
  if (!bus.registerService(name)) Fail(QStringLiteral("cannot own ") + name);
  Call(WatcherService, WatcherPath, WatcherService, QStringLiteral("RegisterStatusNotifierHost"),
       {name});
  // Flushed at once, since the event loop below does not return and a reader waiting for this line
  // would otherwise see nothing.
  Out << "ready" << Qt::endl;
  return QCoreApplication::exec();
}

int Show(const TItem& item) {
  for (const char* name : {"Id", "Title", "Status"})
    Out << QString::fromLatin1(name).toLower() << ' '
        << Property(item.Service, item.Path, ItemInterface, QString::fromLatin1(name)).toString()
        << '\n';
  // Must stay const: QDBusArgument's const overloads of beginArray and beginStructure read, while
  // the others write.
  const QDBusArgument pixmaps =
      Property(item.Service, item.Path, ItemInterface, QStringLiteral("IconPixmap"))
          .value<QDBusArgument>();
  pixmaps.beginArray();
  while (!pixmaps.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray argb;  // network byte order: A, R, G, B per pixel
    pixmaps.beginStructure();
    pixmaps >> width >> height >> argb;
    pixmaps.endStructure();
    Out << "pixmap " << width << ' ' << height << ' ' << argb.toHex() << '\n';
  }
  pixmaps.endArray();
  for (const TMenuEntry& entry : MenuOf(item))
    Out << "entry " << entry.Id << ' ' << entry.Label << '\n';
  return 0;
}

// Labels must match exactly, and the first match wins when several entries share one. The menu's
// path is fetched again here because MenuOf returns only the entries.
int Click(const TItem& item, const QString& label) {
  const QString menu = Property(item.Service, item.Path, ItemInterface, QStringLiteral("Menu"))
                           .value<QDBusObjectPath>()
                           .path();
  for (const TMenuEntry& entry : MenuOf(item)) {
    if (entry.Label != label) continue;
    // The event takes the id, the event's name, a variant of data and a timestamp. The 0u matters:
    // a plain 0 would be sent as a signed integer and change the call's signature.
    Call(item.Service, menu, MenuInterface, QStringLiteral("Event"),
         {entry.Id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    return 0;
  }
  Fail(QStringLiteral("no menu entry ") + label);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (!QDBusConnection::sessionBus().isConnected()) Fail(QStringLiteral("no session bus"));
  // value(0) gives an empty string when there are no arguments, so that case falls through to the
  // usage message.
  const QString command = args.value(0);
  if (command == QLatin1String("serve")) return Serve();
  if (command == QLatin1String("items")) {
    for (const QString& item : Property(WatcherService, WatcherPath, WatcherService,
                                        QStringLiteral("RegisteredStatusNotifierItems"))
                                   .toStringList())
      Out << item << '\n';
    return 0;
  }
  if (command == QLatin1String("show") && args.size() == 2) return Show(ItemOf(args[1]));
  if (command == QLatin1String("activate") && args.size() == 2) {
    const TItem item = ItemOf(args[1]);
    Call(item.Service, item.Path, ItemInterface, QStringLiteral("Activate"), {0, 0});
    return 0;
  }
  if (command == QLatin1String("click") && args.size() == 3) return Click(ItemOf(args[1]), args[2]);
  Fail(QStringLiteral(
      "usage: sni_host serve | items | show ITEM | activate ITEM | click ITEM LABEL"));
}
