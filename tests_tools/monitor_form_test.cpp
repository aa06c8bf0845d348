/*
 * Checks TMonitorForm against the test machine's draw device. The tests cover the palette grid,
 * the profile list, the picture controls, the 7 x 7 distortion matrix, palette file loading and
 * saving, and a true-colour surface. Colour and file answers come from the queued Dialogs values,
 * and results are read back through Display(). ClickCell presses the centre of a grid cell, so the
 * colour dialog opens as it would for a user. Tests that click size the form first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "host_tools/color_grid.h"
#include "host_tools/monitor_form.h"
#include "output/draw_device.h"
#include "output/palette_file.h"
#include "tests_tools/tool_test_support.h"

class MonitorFormTest : public ToolWindowTest {
 protected:
  // The test computer brings one palette; the tests want three.
  void AddPalettes() {
    // Each extra palette is 16 copies of one colour, so a grid showing the third palette has {40,
    // 50, 60} in cell 0.
    Display().Palettes.Add("Second", std::vector<TRgb>(16, TRgb{10, 20, 30}));
    Display().Palettes.Add("Third", std::vector<TRgb>(16, TRgb{40, 50, 60}));
  }
  TDrawDevice& Display() { return *Machine->Display(); }
  void ClickCell(int index) {
    auto* grid = Form.findChild<TColorGrid*>("Grid");
    // The point comes from the grid's own CellRect, so the click lands wherever the current layout
    // places that cell.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(index).center());
  }
  template <class T>
  T* Child(const char* name) {
    T* child = Form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  TMonitorForm Form;
};

TEST_F(MonitorFormTest, ColourEditAddsTheCustomPaletteOnceThenReplacesIt) {
  AddPalettes();
  Form.resize(400, 600);
  Form.Connect(*Machine);
  Form.show();
  ASSERT_EQ(Display().Palettes.Count(), 3);
  TRgb first{1, 2, 3}, second{250, 128, 7};
  TRgb original6 = Display().Colors[6];

  Dialogs.ColorAnswers = {first};
  // The first edit appends "SCustom" at index 3, selects it, and puts the packed colour into the
  // main surface palette.
  ClickCell(5);
  ASSERT_EQ(Display().Palettes.Count(), 4);
  EXPECT_EQ(Display().Palettes.Get(3).Name, "SCustom");
  EXPECT_EQ(Display().PaletteIndex(), 3);
  EXPECT_EQ(Display().Colors[5], first);
  EXPECT_EQ(Machine->Display()->MainSurface()->Palette[5], first.Packed()) << "the picture follows";
  EXPECT_EQ(Child<QComboBox>("Profile")->count(), 4);
  EXPECT_EQ(Child<QComboBox>("Profile")->currentIndex(), 3);

  Dialogs.ColorAnswers = {second};
  // A second edit reuses palette 3, which keeps cell 5 from the first edit and adds cell 6.
  ClickCell(6);
  ASSERT_EQ(Display().Palettes.Count(), 4) << "a second edit replaces the custom colours";
  EXPECT_EQ(Display().Palettes.Get(3).Colors[5], first);
  EXPECT_EQ(Display().Palettes.Get(3).Colors[6], second);

  Dialogs.ColorAnswers = {std::nullopt};  // cancelled
  // The cancelled click on cell 7 must leave the palette count and the earlier edits untouched.
  ClickCell(7);
  EXPECT_EQ(Display().Palettes.Count(), 4);
  EXPECT_EQ(Display().Colors[6], second);
  EXPECT_NE(Display().Colors[6], original6);
  Form.Disconnect();
}

TEST_F(MonitorFormTest, DefaultGivesFullSaturationAndTheFirstPalette) {
  AddPalettes();
  Form.Connect(*Machine);
  Child<QComboBox>("Profile")->setCurrentIndex(2);
  Form.SelectProfile(2);
  // Saturation set through the slider must reach the display and the spin box.
  Child<QSlider>("Saturation")->setValue(40);
  ASSERT_EQ(Display().Saturation(), 40);
  ASSERT_EQ(Display().PaletteIndex(), 2);
  EXPECT_EQ(Child<QSpinBox>("SaturationEdit")->value(), 40) << "slider and number field agree";
  EXPECT_EQ(Form.findChild<TColorGrid*>("Grid")->Colors()[0], (TRgb{40, 50, 60}));

  // Default restores saturation 100 and palette 0, and the slider, list and grid follow.
  QTest::mouseClick(Child<QWidget>("Default"), Qt::LeftButton);
  EXPECT_EQ(Display().Saturation(), 100);
  EXPECT_EQ(Display().PaletteIndex(), 0);
  EXPECT_EQ(Child<QSlider>("Saturation")->value(), 100);
  EXPECT_EQ(Child<QComboBox>("Profile")->currentIndex(), 0);
  EXPECT_EQ(Form.findChild<TColorGrid*>("Grid")->Colors(), Display().Palettes.Get(0).Colors);
}

TEST_F(MonitorFormTest, NumberFieldsGoThroughTheDisplayClamps) {
  Form.Connect(*Machine);
  Child<QSpinBox>("BrightnessEdit")->setValue(-300);  // the field's range already stops at -255
  EXPECT_EQ(Display().Brightness(), -255);
  // A hue set on the slider reaches the display and the mirrored number field.
  Child<QSlider>("Hue")->setValue(-100);
  EXPECT_EQ(Display().Hue(), -100);
  EXPECT_EQ(Child<QSpinBox>("HueEdit")->value(), -100);
  Display().SetContrast(33);  // changed elsewhere: the refresh shows it
  Form.Refresh();
  EXPECT_EQ(Child<QSlider>("Contrast")->value(), 33);
}

TEST_F(MonitorFormTest, MatrixCellsStoreIntegersAndShowZeroAsEmpty) {
  Form.Connect(*Machine);
  auto* matrix = Child<QTableWidget>("Matrix");
  auto* enabled = Child<QCheckBox>("DistortionEnabled");
  // The matrix stays disabled until distortion is switched on.
  EXPECT_FALSE(matrix->isEnabled());
  enabled->setChecked(true);
  EXPECT_TRUE(Display().Distorter().Enabled);
  EXPECT_TRUE(matrix->isEnabled());

  TDistorter& filter = Display().Distorter();
  // Table row r, column c is coefficient c * 7 + r, i.e. Matrix[c][r].
  struct {
    const char* Text;
    int32_t Stored;
    const char* Shown;
  } cases[] = {{"12", 12, "12"}, {" -3 ", -3, "-3"}, {"", 0, ""},     {"$10", 16, "16"},
                {"0", 0, ""},       {"2.5", 0, ""},    {"ab", 0, ""}};
  for (auto& c : cases) {
    // Editing the item text alone must update the filter, with no Refresh.
    matrix->item(4, 2)->setText(c.Text);
    EXPECT_EQ(filter.Filter().Matrix[2][4], c.Stored) << c.Text;
    EXPECT_EQ(matrix->item(4, 2)->text().toStdString(), c.Shown) << c.Text;
  }
  filter.SetCell(2, 4, 9);
  matrix->item(4, 2)->setText("oops");
  EXPECT_EQ(filter.Filter().Matrix[2][4], 9) << "text that is not an integer is ignored";
  EXPECT_EQ(matrix->item(4, 2)->text().toStdString(), "9");

  // Choosing a filter loads its weights into the matrix.
  auto* list = Child<QComboBox>("Filter");
  ASSERT_GT(list->count(), 1);
  Display().Distorter().SelectFilter(1);
  Form.Refresh();
  // All 49 cells are compared in table order, row r and column c, with zero weights shown empty.
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) {
      int32_t w = filter.Filter().Matrix[size_t(c)][size_t(r)];
      EXPECT_EQ(matrix->item(r, c)->text(), w ? QString::number(w) : QString());
    }
  EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(MonitorFormTest, ReadoutsDescribeTheSelectedColour) {
  // SetCustom adds palette 1 filled with one colour, and the readouts must give it as decimal 18,
  // 171, 5 and as "$12AB05".
  Display().Palettes.SetCustom(std::vector<TRgb>(16, TRgb{0x12, 0xAB, 0x05}));
  Form.resize(400, 600);
  Form.Connect(*Machine);
  Form.SelectProfile(1);
  // The dialog is cancelled, but the clicked cell still becomes the selected one for the readouts.
  Dialogs.ColorAnswers = {std::nullopt};
  ClickCell(3);
  EXPECT_EQ(Child<QLabel>("IndexText")->text().toStdString(), "SMonitorPaletteIndex3");
  EXPECT_EQ(Child<QLabel>("RgbText")->text().toStdString(), "SMonitorColorRGBR: 18, G: 171, B: 5");
  EXPECT_EQ(Child<QLabel>("HtmlText")->text().toStdString(), "HTML: $12AB05");
}

TEST_F(MonitorFormTest, PaletteFilesLoadIntoTheCustomPaletteAndSaveTheChosenOne) {
  Form.Connect(*Machine);
  std::string jasc = PathOf("in.pal");
  {
    std::ofstream out(jasc, std::ios::binary);
    out << "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 255 0\r\n";
  }
  Dialogs.Files = {jasc};
  // Choice 3 is the JASC entry. The two file colours go into a new custom palette at index 1, and
  // entries past the file stay as in palette 0.
  Dialogs.FilterChoices = {3};
  Form.LoadPalette();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  ASSERT_EQ(Display().Palettes.Count(), 2);
  EXPECT_EQ(Display().PaletteIndex(), 1);
  EXPECT_EQ(Display().Colors[0], (TRgb{255, 0, 0}));
  EXPECT_EQ(Display().Colors[1], (TRgb{0, 255, 0}));
  EXPECT_EQ(Display().Colors[2], Display().Palettes.Get(0).Colors[2]) << "colours beyond the file stay";
  ASSERT_EQ(Dialogs.Filters.size(), 1u);
  EXPECT_EQ(Dialogs.Filters[0], "SPaletteFilterAll|SPaletteFilterBinary|SPaletteFilterJasc");

  std::string broken = PathOf("broken.pal");
  {
    std::ofstream out(broken, std::ios::binary);
    // The second colour line holds a word, so the load must fail with one error and keep the
    // colours loaded before.
    out << "JASC-PAL\r\n0100\r\n2\r\n255 zero 0\r\n";
  }
  Dialogs.Files = {broken};
  Dialogs.FilterChoices = {3};
  Form.LoadPalette();
  EXPECT_EQ(Errors.size(), 1u) << "a malformed file is reported";
  EXPECT_EQ(Display().Colors[0], (TRgb{255, 0, 0})) << "and changes nothing";

  std::string saved = PathOf("out.pal");
  Dialogs.Files = {saved};
  Dialogs.FilterChoices = {2};
  Form.SavePalette();
  std::vector<TRgb> back(16);
  // Detect lets the reader find the format itself before the saved colours are compared with
  // palette 1.
  LoadPaletteFile(saved, back, TPaletteFormat::Detect);
  EXPECT_EQ(back, Display().Palettes.Get(1).Colors);
  std::ifstream in(saved, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "JASC-PAL") << "file type 2 writes the text form";
}

TEST_F(MonitorFormTest, TrueColourDisplayHasNoPaletteGrid) {
  // A 32-bit surface has no palette. The grid must be disabled and empty, the profile list
  // disabled and the RGB readout hidden, and LoadPalette must add nothing.
  Display().MainSurface()->SetSize(32, 16, 32);
  Form.Connect(*Machine);
  auto* grid = Form.findChild<TColorGrid*>("Grid");
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_TRUE(grid->Colors().empty());
  EXPECT_FALSE(Child<QComboBox>("Profile")->isEnabled());
  EXPECT_TRUE(Child<QLabel>("RgbText")->isHidden());
  Form.LoadPalette();
  EXPECT_EQ(Display().Palettes.Count(), 1);
}
