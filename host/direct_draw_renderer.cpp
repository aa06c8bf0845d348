/*
 * Present composes the machine's display into a surface and copies it into a QImage. paintEvent
 * draws that image over black into the rectangle the fit settings choose, with the optional speed
 * line on top. Key events are taken before Qt's focus and shortcut handling and offered to OnKey.
 * Mouse button positions are mapped back into picture coordinates before OnMouseButton is called.
 * ShiftStateOf packs Qt's modifiers and mouse buttons into one TShiftState.
 */
#include "host/direct_draw_renderer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ShiftKey;
  if (modifiers & Qt::AltModifier) shift |= AltKey;
  if (modifiers & Qt::ControlModifier) shift |= CtrlKey;
  if (buttons & Qt::LeftButton) shift |= LeftButton;
  if (buttons & Qt::RightButton) shift |= RightButton;
  if (buttons & Qt::MiddleButton) shift |= MiddleButton;
  return shift;
}

TDirectDrawRenderer::TDirectDrawRenderer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 48);
}

void TDirectDrawRenderer::SetFullScreen(bool full_screen) {
  FullScreen = full_screen;
  update();
}

void TDirectDrawRenderer::Present(int32_t frames_per_second, int64_t tacts_per_second) {
  // Frames the skipper drops, and calls made before a display is attached, change nothing, so the
  // previous picture and speed figures stay on screen.
  if (!Skipper.Present(Settings.SkipCount) || !Display) return;
  ShownFps = frames_per_second;
  ShownTacts = tacts_per_second;
  ComposeFrame(*Display, Composed);
  const int w = Composed.Width(), h = Composed.Height();
  // The image is reallocated only when the visible size changes.
  if (Frame.width() != w || Frame.height() != h) Frame = QImage(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const uint32_t* source = Composed.ScanLine32(y);
    auto* target = reinterpret_cast<uint32_t*>(Frame.scanLine(y));
    // Forces the top byte to 0xFF so every pixel is opaque, whatever the surface stored there.
    for (int x = 0; x < w; ++x) target[x] = source[x] | 0xFF000000u;
  }
  update();
}

TPictureFit TDirectDrawRenderer::Fit() const {
  // Full-screen and windowed modes keep separate stretch and centre choices; stretch takes
  // precedence over centre.
  bool stretch = FullScreen ? Settings.FullScreenStretch : Settings.Stretch;
  bool center = FullScreen ? Settings.FullScreenCenter : Settings.Center;
  return stretch ? TPictureFit::Stretch : center ? TPictureFit::Center : TPictureFit::TopLeft;
}

QRect TDirectDrawRenderer::PictureRect() const {
  switch (Fit()) {
    case TPictureFit::Stretch: return rect();
    case TPictureFit::Center:
      // Offsets are integer halves and become negative when the frame is larger than the widget;
      // for example, an 800-wide frame in a 640-wide widget starts at x = -80.
      return QRect((width() - Frame.width()) / 2, (height() - Frame.height()) / 2, Frame.width(), Frame.height());
    default: return QRect(0, 0, Frame.width(), Frame.height());
  }
}

void TDirectDrawRenderer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With smoothing off, scaled pixels stay as sharp blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.fillRect(rect(), Qt::black);
  if (!Frame.isNull()) painter.drawImage(PictureRect(), Frame);
  if (Settings.ShowSpeed) {
    QFont font("Arial");
    font.setPointSize(12);
    painter.setFont(font);
    QString text = QString::fromStdString(SpeedLineText(ShownFps, ShownTacts));
    // The box is 4 pixels wider and 2 taller than the text and is pinned to the top-left corner.
    QRect box = painter.fontMetrics().boundingRect(text).adjusted(0, 0, 4, 2);
    box.moveTo(0, 0);
    painter.fillRect(box, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

bool TDirectDrawRenderer::event(QEvent* event) {
  // Tab and the arrow keys belong to the machine, not to focus navigation.
  if (event->type() == QEvent::KeyPress) {
    // Returns true so the key counts as handled, even when OnKey declines it.
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys without Ctrl+Alt+Shift together reach the machine before any menu shortcut.
    auto chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // For example, Ctrl+Alt+Shift+F is left to shortcuts, while Ctrl+F is accepted here and so
    // arrives as a key press rather than triggering a menu shortcut.
    if ((key->modifiers() & chord) != chord) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TDirectDrawRenderer::keyPressEvent(QKeyEvent* event) {
  // Keys the handler declines, or all keys when no handler is set, go to QWidget's default
  // handling.
  if (!(OnKey && OnKey(event, true))) QWidget::keyPressEvent(event);
}

void TDirectDrawRenderer::keyReleaseEvent(QKeyEvent* event) {
  if (!(OnKey && OnKey(event, false))) QWidget::keyReleaseEvent(event);
}

void TDirectDrawRenderer::focusOutEvent(QFocusEvent* event) {
  if (OnFocusLost) OnFocusLost();
  QWidget::focusOutEvent(event);
}

void TDirectDrawRenderer::MouseButton(QMouseEvent* event, bool down) {
  if (!OnMouseButton || !Display) return;
  TMouseButton button = event->button() == Qt::RightButton    ? TMouseButton::Right
                        : event->button() == Qt::MiddleButton ? TMouseButton::Middle
                                                              : TMouseButton::Left;
  QPoint p = event->position().toPoint();
  int32_t x = p.x(), y = p.y();
  // Converts the widget coordinates in place into picture coordinates for the current fit and
  // visible size.
  AreaToPicture(Fit(), width(), height(), Display->VisibleWidth(), Display->VisibleHeight(), x, y);
  OnMouseButton(button, down, ShiftStateOf(event->modifiers(), event->buttons()), x, y);
}

void TDirectDrawRenderer::mousePressEvent(QMouseEvent* event) {
  // A click gives the picture keyboard focus, so the keys that follow reach the machine.
  setFocus();
  if (OnPictureClick) OnPictureClick();
  MouseButton(event, true);
}

void TDirectDrawRenderer::mouseReleaseEvent(QMouseEvent* event) { MouseButton(event, false); }

void TDirectDrawRenderer::wheelEvent(QWheelEvent* event) {
  if (OnWheel) {
    QPoint p = event->position().toPoint();
    // Passes widget coordinates, not picture coordinates, and only the vertical wheel delta. The
    // event is accepted even without a handler, so parent widgets never receive it.
    OnWheel(ShiftStateOf(event->modifiers(), event->buttons()), event->angleDelta().y(), p.x(), p.y());
  }
  event->accept();
}
