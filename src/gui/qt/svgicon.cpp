/*
 * Turns SVG files into images and into icons that render on demand. SvgIcon wraps a TSvgIconEngine
 * in a QIcon; both paint and pixmap work out the device pixels wanted and go through Picture,
 * which returns a kept rendering or makes and keeps a new one. RenderSvg bypasses that store and
 * renders at each call.
 */
#include "gui/qt/svgicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <map>
#include <tuple>
#include <utility>

namespace vantorel {
namespace {

QImage RenderWith(QSvgRenderer& renderer, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the renderer paints only the shapes, so the ground
  // has to be cleared first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return image;
}

class TSvgIconEngine final : public QIconEngine {
 public:
  TSvgIconEngine(QSize size, QString normal, QString disabled)
      : Size(size), Normal(std::move(normal)), Disabled(std::move(disabled)) {}

  QIconEngine* clone() const override { return new TSvgIconEngine(*this); }
  QString key() const override { return QStringLiteral("VantorelSvg"); }
  // Tries a real rendering at the nominal size; a success stays in the store for later use.
  bool isNull() override { return Picture(Size, QIcon::Normal, 1.0).isNull(); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return Size.scaled(size, Qt::KeepAspectRatio);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {Size}; }

  // QIcon asks with the size in device pixels and sets the ratio itself.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    return Picture(Size.scaled(size, Qt::KeepAspectRatio), mode, 1.0);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 16 x 16 rectangle at ratio 1.5 asks for 24 x 24 pixels; marked with 1.5, the picture again
    // covers 16 x 16 logical units.
    const QSize pixels = Size.scaled((QSizeF(rect.size()) * ratio).toSize(), Qt::KeepAspectRatio);
    painter->drawPixmap(rect.topLeft(), Picture(pixels, mode, ratio));
  }

 private:
  // The picture at `size` device pixels, marked with the ratio it is for.
  QPixmap Picture(const QSize& size, QIcon::Mode mode, qreal ratio) {
    if (size.isEmpty()) return QPixmap();
    // The ratio belongs to the key because it is stamped on the pixmap: equal pixel sizes at two
    // ratios are two entries.
    const TKey key{mode, size.width(), size.height(), ratio};
    if (const auto found = Rendered.find(key); found != Rendered.end()) return found->second;
    QPixmap picture;
    if (mode == QIcon::Normal || mode == QIcon::Active) {
      picture = Render(Normal, size);
    } else if (mode == QIcon::Disabled && !Disabled.isEmpty()) {
      picture = Render(Disabled, size);
    } else {
      // Recurses one level at most, since Normal is rendered directly above.
      const QPixmap normal = Picture(size, QIcon::Normal, ratio);
      if (normal.isNull()) return QPixmap();
      QStyleOption option;
      option.palette = QApplication::palette();
      picture = QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }
    // Failures are not kept, so a later request tries the file again.
    if (picture.isNull()) return picture;
    picture.setDevicePixelRatio(ratio);
    Rendered.emplace(key, picture);
    return picture;
  }

  static QPixmap Render(const QString& path, QSize size) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return QPixmap();
    return QPixmap::fromImage(RenderWith(renderer, size));
  }

  using TKey = std::tuple<QIcon::Mode, int, int, qreal>;
  QSize Size;
  QString Normal;
  QString Disabled;
  std::map<TKey, QPixmap> Rendered;
};

}  // namespace

QImage RenderSvg(const QString& path, QSize size) {
  QSvgRenderer renderer(path);
  return RenderWith(renderer, size);
}

QIcon SvgIcon(QSize size, const QString& normal, const QString& disabled) {
  return QIcon(new TSvgIconEngine(size, normal, disabled));
}

}  // namespace vantorel
