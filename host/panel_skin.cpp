/*
 * Turns a machine description's control-panel tables into a TPanelSkin. Build loads the up, down
 * and selected pictures from the description's folder, checks the panel size against fixed limits,
 * builds one control per table row, then lets grids move listed controls into cells. Any problem
 * inside Build is raised as TBadPanel, logged, the skin is emptied, and it leaves as
 * EEmulatorError. The remaining functions hit-test controls, scale panel rectangles onto pictures
 * of another resolution, and fit a window to the panel's proportions.
 */
#include "host/panel_skin.h"

#include <algorithm>
#include <cmath>

#include "framework/control_panel_data.h"
#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/machine_tables.h"
#include "framework/text_util.h"

namespace {

// Larger values than any panel needs; beyond them the data is broken.
constexpr int MaxPanelSide = 16384;
constexpr int MaxCoordinate = 65536;
constexpr int MaxGridSide = 1024;

// Carries only the reason for the log; Build catches every one and converts it, so it never
// reaches callers.
struct TBadPanel {
  std::string Reason;
};

QImage LoadPicture(const std::string& folder, const std::string& name) {
  std::string relative = name;
  // Backslashes become slashes and the path is looked up without regard to case, so names written
  // for another file system still resolve under the folder.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::string path = FindPathNoCase(folder + relative);
  QImage picture;
  if (!FileExists(path) || !picture.load(QString::fromStdString(path)) || picture.isNull())
    throw TBadPanel{"picture \"" + name + "\" cannot be read"};
  // Every picture ends up in one premultiplied format, so drawing treats up, down and selected
  // alike.
  return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool KindOf(const std::string& control, TPanelControlKind& kind) {
  const std::string text = UpperCase(control);
  const std::pair<const char*, TPanelControlKind> kinds[] = {{"BUTTON", TPanelControlKind::Button},
                                                             {"TRACKBAR", TPanelControlKind::TrackBar},
                                                             {"BULB", TPanelControlKind::Bulb},
                                                             {"SEGMENT", TPanelControlKind::Segment}};
  for (const auto& [prefix, value] : kinds)
    if (text.rfind(prefix, 0) == 0) {
      kind = value;
      return true;
    }
  return false;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool UsableRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return InRange(left, -MaxCoordinate, MaxCoordinate) && InRange(top, -MaxCoordinate, MaxCoordinate) &&
         InRange(width, 0, MaxCoordinate) && InRange(height, 0, MaxCoordinate);
}

void BuildControls(TPanelSkin& skin, const TMachineTables& tables) {
  for (const TPanelControl& c : tables.Controls) {
    TSkinControl control;
    if (!KindOf(c.Control, control.Kind)) throw TBadPanel{"unknown control kind \"" + c.Control + "\""};
    if (!UsableRect(c.Left, c.Top, c.Width, c.Height)) throw TBadPanel{"control \"" + c.Name + "\" is out of range"};
    control.Name = UpperCase(c.Name);
    control.Rect = QRect(c.Left, c.Top, c.Width, c.Height);
    // A control taller than wide is vertical: a 20×100 track bar slides up and down.
    control.Vertical = c.Height > c.Width;
    skin.Controls.push_back(control);
  }
  for (const TPanelGrid& g : tables.Grids) {
    if (!InRange(g.RowCount, 1, MaxGridSide) || !InRange(g.ColumnCount, 1, MaxGridSide) ||
        !UsableRect(g.Left, g.Top, g.Width, g.Height) || !UsableRect(0, 0, g.ControlWidth, g.ControlHeight))
      throw TBadPanel{"a grid is out of range"};
    const std::vector<int> indexes = ParseControlIndexes(g.ControlIndexes);
    for (size_t cell = 0; cell < indexes.size(); ++cell) {
      const int index = indexes[cell];
      if (index < 0 || index >= int(skin.Controls.size()))
        throw TBadPanel{"a grid names control " + std::to_string(index + 1) + ", which does not exist"};
      // The table's rectangle is replaced by the cell's. If a control is listed in two cells, the
      // later cell wins.
      const TCellRect r = GridCell(g, int(cell));
      skin.Controls[size_t(index)].Rect = QRect(r.Left, r.Top, r.Width, r.Height);
    }
  }
}

}  // namespace

void TPanelSkin::Build(const TMachineTables& tables, const std::string& description_path) {
  *this = TPanelSkin();
  const std::string folder = ExtractFileDir(description_path);
  try {
    const TPanelBitmaps& b = tables.Bitmaps;
    if (b.UpBitmap.empty()) throw TBadPanel{"no up picture"};
    Up = LoadPicture(folder, b.UpBitmap);
    // A missing down picture reuses up, and a missing selected picture reuses down, which may
    // itself be up.
    Down = b.DownBitmap.empty() ? Up : LoadPicture(folder, b.DownBitmap);
    Selected = b.SelectedBitmap.empty() ? Down : LoadPicture(folder, b.SelectedBitmap);
    // A declared size of one pixel is the default of a description without one.
    Size = b.UpBitmapWidth > 1 || b.UpBitmapHeight > 1 ? QSize(b.UpBitmapWidth, b.UpBitmapHeight) : Up.size();
    if (!InRange(Size.width(), 1, MaxPanelSide) || !InRange(Size.height(), 1, MaxPanelSide))
      throw TBadPanel{"the panel size is out of range"};
    BuildControls(*this, tables);
  } catch (const TBadPanel& bad) {
    Log().Write("Control panel: " + bad.Reason);
    *this = TPanelSkin();
    throw EEmulatorError("Incorrect configuration file " + description_path + "\r" + "Please download all files again");
  }
}

int TPanelSkin::ControlAt(QPoint point) const {
  // Searches from the last control backwards, so where controls overlap the later one is hit.
  for (int i = int(Controls.size()) - 1; i >= 0; --i)
    if (Controls[size_t(i)].Rect.contains(point)) return i;
  return -1;
}

int TPanelSkin::FindButton(const std::string& name) const {
  const std::string wanted = UpperCase(name);
  for (size_t i = 0; i < Controls.size(); ++i)
    if (Controls[i].Kind == TPanelControlKind::Button && Controls[i].Name == wanted) return int(i);
  return -1;
}

// A quarter of each side, at least one pixel: 640×480 gives 160×120, and 3×2 gives 1×1.
QSize TPanelSkin::MinimumSize() const { return QSize(std::max(1, Size.width() / 4), std::max(1, Size.height() / 4)); }

QRect TPanelSkin::SourceRect(const QImage& picture, const QRect& r) const {
  // Pictures at the panel's own size need no scaling. Otherwise, with a 400×300 panel and an
  // 800×600 picture, (10,20,30,40) becomes (20,40,60,80).
  if (picture.size() == Size || Size.isEmpty()) return r;
  const double sx = double(picture.width()) / Size.width(), sy = double(picture.height()) / Size.height();
  return QRect(int(std::lround(r.left() * sx)), int(std::lround(r.top() * sy)), int(std::lround(r.width() * sx)),
               int(std::lround(r.height() * sy)));
}

QSize FitPanelClient(QSize wanted, QSize panel, QSize minimum, qint64 max_area) {
  // An empty panel has no proportion, so wanted is returned unchanged.
  if (panel.isEmpty()) return wanted;
  const double aspect = double(panel.height()) / panel.width();
  // Width leads and height follows the aspect. Example: panel 400×200 (aspect 0.5), wanted width
  // 300, minimum 100×200: height 150 is below 200, so height becomes 200 and width 400.
  double width = std::max(wanted.width(), minimum.width());
  double height = width * aspect;
  if (height < minimum.height()) {
    height = minimum.height();
    width = height / aspect;
  }
  // Both sides shrink by the square root of the area ratio, which keeps the proportion: 400×200 =
  // 80000 with max_area 20000 gives a factor of 0.5, so 200×100.
  if (max_area > 0 && width * height > double(max_area)) {
    const double shrink = std::sqrt(double(max_area) / (width * height));
    width *= shrink;
    height *= shrink;
  }
  return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}
