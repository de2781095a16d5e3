#include "gui/qt/menuskin.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <array>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <optional>

#include "app/menugeometry.h"
#include "app/menulook.h"
#include "gui/qt/svgicon.h"

// The resources live in a static library: nothing would pull their
// registration in unless it is named here.
static void InitMenuResources() {
  // Q_INIT_RESOURCE declares an outside function and must not be used inside a namespace, which is
  // why this helper stands before vantorel opens.
  static std::once_flag once;
  std::call_once(once, [] { Q_INIT_RESOURCE(menu); });
}

namespace vantorel {
namespace {

// The position in this table is the index MenuImage takes, so the order is part of the interface.
// An entry too many does not compile, but one too few would leave a null file name at the end.
constexpr std::array<const char*, MenuImageCount> MenuImageFiles = {
    ":/menu/pause.svg", ":/menu/play.svg", ":/menu/warning.svg", ":/menu/floppy.svg",
    ":/menu/login.svg", ":/menu/exit.svg", ":/menu/about.svg",
};

const QColor BtnFace(MenuLook::BtnFace);
const QColor MenuText(MenuLook::MenuText);
const QColor SelectColor(MenuLook::SelectColor);
const QColor SelectBorderColor(MenuLook::SelectBorderColor);
// A copy of the constant above: these objects are built from top to bottom, so MenuText has to
// stay ahead of this line.
const QColor SelectFontColor = MenuText;
const QColor DisabledColor(MenuLook::DisabledColor);
const QColor CheckedColor(MenuLook::CheckedColor);
const QColor SeparatorColor(MenuLook::SeparatorColor);
const QColor FrameLight(255, 255, 255);
const QColor FrameShadow(160, 160, 160);
const QColor FrameDarkShadow(105, 105, 105);

constexpr int FrameWidth = 2;
constexpr int PanelMargin = 1;

TMenuRect ToMenuRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ToQRect(const TMenuRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

QSize ToQSize(const TMenuSize& s) {
  return QSize(s.Width, s.Height);
}

// Moves each channel the given share of its way to 255, rounded: a channel of 100 at 0.6 gains
// int(155 * 0.6 + 0.5) = 93 and becomes 193. A share of 0 keeps the colour and 1 gives white.
QColor Tint(const QColor& c, double towardsWhite) {
  auto mix = [&](int v) { return v + static_cast<int>((255 - v) * towardsWhite + 0.5); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

// True from 16 bits of colour depth up. A widget without a screen is judged by the primary screen,
// and with no screen at all the answer is the flat fill.
bool WantsGradient(const QWidget* widget) {
  const QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen && screen->depth() > 15;
}

class TMenuSkinStyle : public QProxyStyle {
 public:
  // Fusion underneath gives the same metrics on every desktop; everything a
  // menu shows is drawn here.
  TMenuSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_MenuPanelWidth:
        return FrameWidth;
      case PM_MenuHMargin:
      case PM_MenuVMargin:
        return PanelMargin;
      case PM_SmallIconSize:
        return MenuLook::PictureSize;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item) {
      return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    const TMenuGeometry geometry = Geometry(item);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
      return ToQSize(geometry.SeparatorSize());
    // A new default caption is never cut: measured in bold.
    QFont bold = item->font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString text = item->text.section(QLatin1Char('\t'), 0, 0);
    const int textWidth =
        metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
    // QMenu makes the shortcut's own room itself.
    const std::optional<int> shortcut =
        item->text.contains(QLatin1Char('\t')) ? std::optional<int>(0) : std::nullopt;
    return ToQSize(geometry.ItemSize(textWidth, metrics.height(), shortcut));
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    switch (element) {
      case PE_PanelMenu:
        painter->fillRect(option->rect, BtnFace);
        return;
      case PE_FrameMenu:
        DrawRaisedFrame(painter, option->rect);
        return;
      default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuEmptyArea) {
      painter->fillRect(option->rect, BtnFace);
      return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Only these four kinds are drawn here; any other kind of item falls through to Fusion. The
    // save and restore around DrawItem undo its font, pen, brush and render hints, also when it
    // returns early for a separator.
    if (element == CE_MenuItem && item &&
        (item->menuItemType == QStyleOptionMenuItem::Normal ||
         item->menuItemType == QStyleOptionMenuItem::DefaultItem ||
         item->menuItemType == QStyleOptionMenuItem::SubMenu ||
         item->menuItemType == QStyleOptionMenuItem::Separator)) {
      painter->save();
      DrawItem(item, painter, widget);
      painter->restore();
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  // Qt lays out in logical pixels: the 96-dpi design as it is, the screen's
  // density being the painter's business. The menu's widest picture may
  // widen the image column.
  static TMenuGeometry Geometry(const QStyleOptionMenuItem* item) {
    return TMenuGeometry(96, item->maxIconWidth);
  }

  // Two nested rings, light at the top and left, dark at the bottom and right. The dark lines come
  // second in each ring, so they own the corner pixels that both pairs touch.
  static void DrawRaisedFrame(QPainter* painter, const QRect& r) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(BtnFace);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(FrameDarkShadow);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter->setPen(FrameLight);
    painter->drawLine(inner.topLeft(), inner.topRight());
    painter->drawLine(inner.topLeft(), inner.bottomLeft());
    painter->setPen(FrameShadow);
    painter->drawLine(inner.bottomLeft(), inner.bottomRight());
    painter->drawLine(inner.topRight(), inner.bottomRight());
    painter->restore();
  }

  static void DrawFramedBox(QPainter* painter, const QRect& box, const QColor& fill,
                            const QColor& frame) {
    painter->fillRect(box, fill);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's width and height, so a box of 20
    // x 20 is outlined as 19 x 19 to keep the frame on the filled area.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
  }

  void DrawItem(const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget) const {
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect r = item->rect;
    const TMenuItemLayout parts = Geometry(item).Layout(ToMenuRect(r));
    const QRect textArea = ToQRect(parts.TextArea);

    painter->fillRect(ToQRect(parts.Column), BtnFace);
    if (WantsGradient(widget)) {
      QLinearGradient gradient(textArea.topLeft(), textArea.topRight());
      gradient.setColorAt(0, Qt::white);
      gradient.setColorAt(1, BtnFace);
      painter->fillRect(textArea, gradient);
    } else {
      painter->fillRect(textArea, BtnFace);
    }

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
      const TMenuRect& line = parts.Separator;
      painter->setPen(SeparatorColor);
      painter->drawLine(line.Left, line.Top, line.Right - 1, line.Top);
      return;
    }

    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    if (selected) {
      DrawFramedBox(painter, r, SelectColor, SelectBorderColor);
    }

    // The picture, in a framed box when the item is checked.
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool hasIcon = !item->icon.isNull();
    if (checked && hasIcon) {
      DrawFramedBox(painter, ToQRect(parts.PictureBox), Tint(SelectColor, selected ? 0.3 : 0.6),
                    SelectBorderColor);
    }
    if (hasIcon) {
      const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
      item->icon.paint(painter, ToQRect(parts.Picture), Qt::AlignCenter, mode,
                       checked ? QIcon::On : QIcon::Off);
    } else if (checked) {
      DrawCheck(item, painter, ToQRect(parts.CheckBox), enabled ? MenuText : DisabledColor);
    }

    // Text, with the shortcut (after a tab) at the right.
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) font.setBold(true);
    painter->setFont(font);
    painter->setPen(!enabled ? DisabledColor : selected ? SelectFontColor : MenuText);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    flags |= proxy()->styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic
                                                                    : Qt::TextHideMnemonic;
    const QRect textRect = ToQRect(parts.Text);
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    painter->drawText(textRect, flags | Qt::AlignLeft, item->text.left(tab));
    if (tab >= 0) {
      painter->drawText(textRect, flags | Qt::AlignRight, item->text.mid(tab + 1));
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
      QStyleOption arrow = *item;
      arrow.rect = ToQRect(parts.SubmenuArrow);
      arrow.palette.setColor(QPalette::ButtonText, painter->pen().color());
      arrow.palette.setColor(QPalette::WindowText, painter->pen().color());
      proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
  }

  static void DrawCheck(const QStyleOptionMenuItem* item, QPainter* painter, const QRect& box,
                        const QColor& ink) {
    DrawFramedBox(painter, box, Tint(SelectColor, 0.6), CheckedColor);
    if (item->checkType == QStyleOptionMenuItem::Exclusive) {
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->setPen(Qt::NoPen);
      painter->setBrush(ink);
      painter->drawEllipse(QRectF(box).adjusted(3.5, 3.5, -3.5, -3.5));
      return;
    }
    // The classic three-pixel-thick tick, drawn on whole pixels.
    painter->setPen(ink);
    for (int row = 0; row < TickThickness; ++row) {
      QPoint points[std::size(TickCorners)];
      for (size_t i = 0; i < std::size(TickCorners); ++i)
        points[i] = box.topLeft() + QPoint(TickCorners[i].X, TickCorners[i].Y + row);
      painter->drawPolyline(points, static_cast<int>(std::size(points)));
    }
  }
};

}  // namespace

QIcon MenuImage(int index) {
  if (index < 0 || index >= MenuImageCount) return QIcon();
  InitMenuResources();
  // One icon per picture for the whole run; copies share its renderings.
  static std::array<QIcon, MenuImageCount> icons;
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < icons.size(); ++i)
      icons[i] = SvgIcon(QSize(16, 16), QString::fromLatin1(MenuImageFiles[i]));
    // The pictures go with the application, not after it.
    qAddPostRoutine([] { icons.fill(QIcon()); });
  });
  QIcon& icon = icons[static_cast<size_t>(index)];
  // Asking isNull makes the engine render the picture or find it already kept, so an unreadable
  // file ends up as an item without image.
  return icon.isNull() ? QIcon() : icon;
}

QFont MenuSkinFont() {
  const QString tahoma = QStringLiteral("Tahoma");
  QFont font = QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)
                   ? QFont(tahoma)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The desktop's font may bring its own size, weight or slant; these lines bring it to the same
  // plain base, to which DrawItem adds bold for the default item.
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

void ApplyMenuSkin(QMenu* menu) {
  if (!menu) return;
  // A menu without a style of its own reports the application's, so the cast fails and the skin is
  // set. On a second call it succeeds, and only the font and the submenus are gone through again.
  if (!dynamic_cast<TMenuSkinStyle*>(menu->style())) {
    auto* style = new TMenuSkinStyle;
    style->setParent(menu);  // the widget does not own its style
    menu->setStyle(style);
  }
  menu->setFont(MenuSkinFont());
  for (QAction* action : menu->actions()) {
    // A style set on a widget does not pass to its children, so each submenu is skinned by itself.
    // The comparison stops a menu that lists itself from recursing without end.
    if (QMenu* sub = action->menu(); sub && sub != menu) ApplyMenuSkin(sub);
  }
}

}  // namespace vantorel
