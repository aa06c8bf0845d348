#pragma once
// The monitor window's grid of palette colours: a fixed number of columns,
// one square cell per colour, the selected cell framed.
#include <QWidget>
#include <vector>

#include "output/em_color.h"

class TColorGrid : public QWidget {
  Q_OBJECT

 public:
  explicit TColorGrid(QWidget* parent = nullptr);

  void SetColors(const std::vector<TRgb>& colors);
  const std::vector<TRgb>& Colors() const { return Cells; }
  void SetColumns(int columns);  // 4, 8 or 16
  int Columns() const { return ColumnCount; }
  // -1 when nothing is selected.
  int Selected() const { return SelectedCell; }
  void SetSelected(int index);
  // The cell under a point of the widget, or -1.
  int CellAt(QPoint point) const;
  QRect CellRect(int index) const;

  QSize sizeHint() const override;

 signals:
  void CellClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int CellSize() const;
  std::vector<TRgb> Cells;
  int ColumnCount = 16;
  int SelectedCell = -1;
};
