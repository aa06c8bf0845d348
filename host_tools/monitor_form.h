#pragma once
// The monitor window: colour adjustment, palette choice and palette colours,
// and the convolution filter of the machine's display.
#include <vector>

#include "host_tools/tool_form.h"
#include "output/em_color.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QMenu;
class TColorGrid;
class TDrawDevice;

class TMonitorForm : public TToolForm {
  Q_OBJECT

 public:
  TMonitorForm();

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  // The window's commands, also reached through its controls.
  void SelectProfile(int index);
  void RestoreDefaults();
  // Asks for a new colour of a grid cell; OK stores the grid as the custom palette.
  void EditColor(int index);
  void LoadPalette();
  void SavePalette();
  void SetGridColumns(int columns);

 protected:
  void Retranslate() override;

 private:
  struct TAdjustRow {
    QLabel* Label;
    QSlider* Slider;
    QSpinBox* Edit;
    const char* TextId;
  };
  TDrawDevice* Display() const;
  bool HasPaletteColors() const;
  void BuildAdjustRow(int index, const char* name, const char* text_id, int minimum, int maximum);
  void AdjustChanged(int row, int value);
  void FillProfiles();
  void ShowGridColors();
  void ApplyCustom(const std::vector<TRgb>& colours);
  void UpdateReadouts();
  void UpdateDistortionEnabling();
  void MatrixEdited(QTableWidgetItem* item);

  TAdjustRow Adjust[4]{};
  QTabWidget* Pages;
  QWidget* PalettePage;
  QWidget* DistortionPage;
  QLabel* ProfileLabel;
  QComboBox* Profile;
  TColorGrid* Grid;
  QLabel* IndexText;
  QLabel* RgbText;
  QLabel* HtmlText;
  QPushButton* DefaultButton;
  QCheckBox* DistortionEnabled;
  QLabel* FilterLabel;
  QComboBox* FilterList;
  QLabel* MatrixLabel;
  QTableWidget* Matrix;
  QMenu* FileMenu;
  QMenu* ViewMenu;
  QAction* LoadAction;
  QAction* SaveAction;
  QAction* CloseAction;
  QAction* LayoutActions[3];
};
