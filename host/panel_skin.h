#pragma once
// The control panel's skin: the up, down and selected pictures of a
// machine's description and its controls, each a rectangle in pixels of the
// panel picture. Grids move controls that exist already into cells.
#include <QImage>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class TMachineTables;

enum class TPanelControlKind { Button, TrackBar, Bulb, Segment };

struct TSkinControl {
  TPanelControlKind Kind = TPanelControlKind::Button;
  std::string Name;  // the identifier, upper-cased
  QRect Rect;        // panel picture pixels
  bool Down = false;
  bool Lit = false;  // bulbs and segments
  int Position = 0;  // track bars, in [Min, Max]
  int Min = 0, Max = 100;
  bool Vertical = false;
};

class TPanelSkin {
 public:
  // Builds the skin from the description's control-panel data; the pictures
  // are looked for in the description file's folder. Throws EEmulatorError
  // with the installation message when the data cannot be used.
  void Build(const TMachineTables& tables, const std::string& description_path);

  // Index of the topmost control at a point of the panel picture, or -1.
  int ControlAt(QPoint point) const;
  // Index of the button with this identifier, or -1.
  int FindButton(const std::string& name) const;
  // The smallest picture area that still shows the controls usably.
  QSize MinimumSize() const;
  // The part of a picture that corresponds to a rectangle of the panel
  // (pictures may be drawn at another resolution than the panel's).
  QRect SourceRect(const QImage& picture, const QRect& panel_rect) const;

  QImage Up, Down, Selected;
  QSize Size;  // the panel's own pixels: the up picture's declared size
  std::vector<TSkinControl> Controls;
};

// The client size of a panel window asked for wanted: the panel's
// proportion, at least minimum, at most max_area pixels.
QSize FitPanelClient(QSize wanted, QSize panel, QSize minimum, qint64 max_area);
