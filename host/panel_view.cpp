/*
 * Paints a TPanelSkin stretched over the widget and forwards mouse input to the OnButton,
 * OnTrackBar and OnHover callbacks. Panel and widget coordinates convert through the ratio of the
 * widget size to Skin.Size. The skin is held by reference, so it must outlive the view, and
 * track-bar positions set here are written into it. A left press captures the control under the
 * pointer until release: buttons report down and up, a captured track bar follows the pointer, and
 * otherwise movement updates Hovered.
 */
#include "host/panel_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TPanelView::TPanelView(TPanelSkin& skin, QWidget* parent) : QWidget(parent), Skin(skin) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent first covers the whole widget with the up picture, so no background needs erasing.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPanelView::ToWidget(const QRect& r) const {
  const double sx = double(width()) / std::max(1, Skin.Size.width());
  const double sy = double(height()) / std::max(1, Skin.Size.height());
  // Both edges are rounded, not the width, so neighbouring rectangles meet without gaps or
  // overlaps. At a scale of 1.5, left 1 and width 1 give left 2, right 3 and width 1.
  const int left = int(std::lround(r.left() * sx)), top = int(std::lround(r.top() * sy));
  const int right = int(std::lround((double(r.left()) + r.width()) * sx));
  const int bottom = int(std::lround((double(r.top()) + r.height()) * sy));
  return QRect(left, top, right - left, bottom - top);
}

QPoint TPanelView::ToPanel(QPoint p) const {
  // floor sends each widget pixel to the panel pixel it lies in; max(1, …) keeps a zero-size
  // widget from dividing by zero.
  return QPoint(int(std::floor(double(p.x()) * Skin.Size.width() / std::max(1, width()))),
                int(std::floor(double(p.y()) * Skin.Size.height() / std::max(1, height()))));
}

void TPanelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, Filtered);
  // Controls are drawn over this base from the same region of another picture, so a control in its
  // resting state simply shows the up picture.
  painter.drawImage(rect(), Skin.Up);
  for (size_t i = 0; i < Skin.Controls.size(); ++i) {
    const TSkinControl& c = Skin.Controls[i];
    const QRect target = ToWidget(c.Rect);
    switch (c.Kind) {
      case TPanelControlKind::Button:
        // A pressed button shows the down picture, a hovered one the selected picture, and any
        // other button draws nothing.
        if (c.Down)
          painter.drawImage(target, Skin.Down, Skin.SourceRect(Skin.Down, c.Rect));
        else if (int(i) == Hovered)
          painter.drawImage(target, Skin.Selected, Skin.SourceRect(Skin.Selected, c.Rect));
        break;
      case TPanelControlKind::TrackBar: {
        // share is the fraction of travel, from 0 to 1, and is 0 when Min equals Max. The handle
        // is an eighth of the track, at least 4 px: on a 200-wide track the handle is 25, so at
        // share 0.5 it starts at left + 87.
        const double share = c.Max > c.Min ? double(c.Position - c.Min) / (c.Max - c.Min) : 0;
        QRect handle = target;
        if (c.Vertical) {
          handle.setHeight(std::max(4, target.height() / 8));
          // Vertical bars count from the bottom, so share 0 puts the handle at the bottom.
          handle.moveTop(target.bottom() - handle.height() - int(share * (target.height() - handle.height())));
        } else {
          handle.setWidth(std::max(4, target.width() / 8));
          handle.moveLeft(target.left() + int(share * (target.width() - handle.width())));
        }
        painter.drawImage(handle, Skin.Down, Skin.SourceRect(Skin.Down, c.Rect));
        break;
      }
      case TPanelControlKind::Bulb:
      case TPanelControlKind::Segment:
        if (c.Lit) {
          // Lamps have their own smoothing setting; Filtered is restored afterwards for the
          // controls drawn later.
          painter.setRenderHint(QPainter::SmoothPixmapTransform, SmoothLamps);
          painter.drawImage(target, Skin.Down, Skin.SourceRect(Skin.Down, c.Rect));
          painter.setRenderHint(QPainter::SmoothPixmapTransform, Filtered);
        }
        break;
    }
  }
}

void TPanelView::MoveTrackBar(int control, QPoint widget_point) {
  TSkinControl& c = Skin.Controls[size_t(control)];
  const QRect target = ToWidget(c.Rect);
  // Inverse of the painting: the pointer's offset along the track becomes a clamped share, which
  // is rounded to a position. With Min 0, Max 100 and a 200-wide track, a pointer 50 px in gives
  // 25.
  double share = c.Vertical ? double(target.bottom() - widget_point.y()) / std::max(1, target.height())
                            : double(widget_point.x() - target.left()) / std::max(1, target.width());
  share = std::clamp(share, 0.0, 1.0);
  const int position = c.Min + int(std::lround(share * (c.Max - c.Min)));
  // A drag within one step repaints nothing and raises no callback.
  if (position == c.Position) return;
  c.Position = position;
  update();
  if (OnTrackBar) OnTrackBar(control, position);
}

void TPanelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press outside every control captures nothing.
  const int control = Skin.ControlAt(ToPanel(event->position().toPoint()));
  if (control < 0) return;
  Captured = control;
  const TPanelControlKind kind = Skin.Controls[size_t(control)].Kind;
  if (kind == TPanelControlKind::Button && OnButton) OnButton(control, true);
  if (kind == TPanelControlKind::TrackBar) MoveTrackBar(control, event->position().toPoint());
}

void TPanelView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // While a captured track bar is dragged, hover tracking pauses.
  if (Captured >= 0 && Skin.Controls[size_t(Captured)].Kind == TPanelControlKind::TrackBar) {
    MoveTrackBar(Captured, point);
    return;
  }
  const int control = Skin.ControlAt(ToPanel(point));
  if (control != Hovered) {
    Hovered = control;
    update();
    if (OnHover) OnHover(control);
  }
}

void TPanelView::mouseReleaseEvent(QMouseEvent* event) {
  // The up is reported to the captured control even if the pointer has left it meanwhile.
  if (event->button() != Qt::LeftButton || Captured < 0) return QWidget::mouseReleaseEvent(event);
  const int control = Captured;
  Captured = -1;
  if (Skin.Controls[size_t(control)].Kind == TPanelControlKind::Button && OnButton) OnButton(control, false);
}

void TPanelView::leaveEvent(QEvent* event) {
  // Leaving the widget clears the hover highlight and reports -1.
  Hovered = -1;
  update();
  if (OnHover) OnHover(-1);
  QWidget::leaveEvent(event);
}
