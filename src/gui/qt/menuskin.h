#pragma once
// The tray menu's pictures and its owner-drawn look: light item gradient, an
// image column in button-face grey, a grey-blue framed highlight, framed boxes
// behind checked items and a bold default item.

#include <QFont>
#include <QIcon>
#include <QImage>

#include "app/view.h"

class QMenu;

namespace vantorel {

// The picture at `index`, drawn from its SVG file at the device pixel ratio
// it is painted at, once per ratio for the whole run: every call gives the
// same shared icon. An index outside 0..MenuImageCount-1 gives a null icon,
// i.e. an item without image.
QIcon MenuImage(int index);

// The menu text font: Tahoma 8 pt where installed, else the desktop's sans
// font at 8 pt.
QFont MenuSkinFont();

// Gives `menu` (and the submenus it holds now) the skin's style and font.
// Actions added later are drawn by the same style. Calling it again on a
// skinned menu keeps the one style it already has.
void ApplyMenuSkin(QMenu* menu);

}  // namespace vantorel
