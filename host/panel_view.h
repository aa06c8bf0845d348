#pragma once
// Draws a panel skin stretched over the widget and turns mouse clicks and
// drags into presses of its buttons and moves of its track bars.
#include <QWidget>
#include <functional>

#include "host/panel_skin.h"

class TPanelView : public QWidget {
 public:
  TPanelView(TPanelSkin& skin, QWidget* parent);

  // Panel picture pixels to widget pixels and back.
  QRect ToWidget(const QRect& panel_rect) const;
  QPoint ToPanel(QPoint widget_point) const;

  bool Filtered = false;  // smooth stretching of the pictures
  bool SmoothLamps = false;
  int Hovered = -1;
  // A button went down or up; a track bar moved.
  std::function<void(int control, bool down)> OnButton;
  std::function<void(int control, int position)> OnTrackBar;
  std::function<void(int control)> OnHover;  // -1: none

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void MoveTrackBar(int control, QPoint widget_point);
  TPanelSkin& Skin;
  int Captured = -1;  // the control the left button went down on
};
