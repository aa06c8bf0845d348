#pragma once
// The picture area of the main window: presents the machine's visible
// rectangle through its palette, scaled without smoothing (stretched,
// centred or at the top-left corner), with the optional speed line, and
// passes the keys and mouse events it receives to the main window.
#include <QImage>
#include <QWidget>
#include <functional>

#include "computer/computer.h"
#include "output/em_surface.h"
#include "output/emulator_renderer.h"

class TDirectDrawRenderer : public QWidget, public TEmulatorRenderer {
 public:
  explicit TDirectDrawRenderer(QWidget* parent);

  bool IsFullScreen() const override { return FullScreen; }
  void SetFullScreen(bool full_screen) override;
  bool CanFullScreen() const override { return true; }
  void Present(int32_t frames_per_second, int64_t tacts_per_second) override;
  void SaveSettings(TQrWriter& writer) override { Settings.Save(writer); }
  void LoadSettings(TQrReader& reader) override { Settings.Load(reader); }
  std::string GetName() const override { return "Direct Draw"; }

  TRendererSettings Settings;
  // The last presented picture (visible size, one pixel per picture pixel).
  const QImage& Picture() const { return Frame; }
  // Where the picture lands in this widget under the current settings.
  QRect PictureRect() const;
  TPictureFit Fit() const;

  // Events for the main window; key handlers return true when they used the key.
  std::function<bool(QKeyEvent* event, bool down)> OnKey;
  std::function<void()> OnFocusLost;
  std::function<void(TMouseButton button, bool down, TShiftState shift, int x, int y)> OnMouseButton;
  std::function<void(TShiftState shift, int delta, int x, int y)> OnWheel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void MouseButton(QMouseEvent* event, bool down);
  bool FullScreen = false;
  TFrameSkipper Skipper;
  TEmSurface Composed;
  QImage Frame;
  int32_t ShownFps = 0;
  int64_t ShownTacts = 0;
};

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
