/*
 * Paints a list of colours as square cells laid out in a fixed number of columns and marks one
 * selected cell. CellSize is the single source of the geometry that painting, hit testing and
 * CellRect share. A left click on a cell selects it and raises CellClicked with its index.
 */
#include "host_tools/color_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
  setMinimumSize(128, 128);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TColorGrid::SetColors(const std::vector<TRgb>& colors) {
  Cells = colors;
  // A selection past the end of a shorter list is dropped.
  if (SelectedCell >= int(Cells.size())) SelectedCell = -1;
  update();
}

void TColorGrid::SetColumns(int columns) {
  // Clamped to 1 to 16, so 20 becomes 16 and 0 becomes 1.
  ColumnCount = std::clamp(columns, 1, 16);
  update();
}

void TColorGrid::SetSelected(int index) {
  SelectedCell = index >= 0 && index < int(Cells.size()) ? index : -1;
  update();
}

int TColorGrid::CellSize() const {
  // Rows are rounded up: 20 colours in 16 columns make 2 rows. The cell is min(width / 16, height
  // / 2) pixels, and never less than 2.
  int rows = std::max(1, (int(Cells.size()) + ColumnCount - 1) / ColumnCount);
  return std::max(2, std::min(width() / ColumnCount, height() / rows));
}

QRect TColorGrid::CellRect(int index) const {
  int size = CellSize();
  return QRect((index % ColumnCount) * size, (index / ColumnCount) * size, size, size);
}

int TColorGrid::CellAt(QPoint point) const {
  if (point.x() < 0 || point.y() < 0) return -1;
  int size = CellSize(), column = point.x() / size, row = point.y() / size;
  // Points right of the last column or past the last cell give -1.
  if (column >= ColumnCount) return -1;
  int index = row * ColumnCount + column;
  return index < int(Cells.size()) ? index : -1;
}

QSize TColorGrid::sizeHint() const {
  int rows = std::max(1, (int(Cells.size()) + ColumnCount - 1) / ColumnCount);
  // Cells of 256 / columns pixels, at least 8, with at most 16 rows in the hint.
  int size = std::max(8, 256 / ColumnCount);
  return QSize(ColumnCount * size, std::min(rows, 16) * size);
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < int(Cells.size()); ++i) {
    // The 1-pixel inset leaves a gap between neighbouring cells.
    QRect cell = CellRect(i).adjusted(1, 1, -1, -1);
    painter.fillRect(cell, QColor(Cells[size_t(i)].R, Cells[size_t(i)].G, Cells[size_t(i)].B));
  }
  if (SelectedCell >= 0) {
    // Black and white frames so the mark shows on any colour.
    QRect cell = CellRect(SelectedCell);
    painter.setPen(Qt::black);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(cell.adjusted(1, 1, -2, -2));
  }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
  // Clicks are ignored while the grid is disabled or when the button is not the left one.
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  int index = CellAt(event->position().toPoint());
  if (index < 0) return;
  SetSelected(index);
  emit CellClicked(index);
}
