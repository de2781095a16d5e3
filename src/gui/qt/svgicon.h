#pragma once
// Pictures drawn from their SVG sources at the device pixels they are shown
// at, so that they stay sharp at any screen density.
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

namespace vantorel {

// The SVG file at `path` rendered to `size` pixels on a transparent ground.
QImage RenderSvg(const QString& path, QSize size);

// An icon of logical size `size` drawn from `normal` at whatever size and
// device pixel ratio it is asked for or painted at; each rendering is made
// once and kept. The disabled look comes from `disabled` where given, and
// any other look is derived from the normal picture as the style derives it
// for any icon. A file that cannot be read gives a null icon.
QIcon SvgIcon(QSize size, const QString& normal, const QString& disabled = QString());

}  // namespace vantorel
