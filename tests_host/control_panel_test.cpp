/*
 * Tests the keyboard control panel of the 48K panel machine and the pieces it is built from. The
 * ControlPanel fixture sets the data root, picks the panel machine from the catalogue and shows a
 * TControlPanelForm whose pause callback only counts calls. Its Mouse helper sends synthetic mouse
 * events to the panel view and its Key helper sends key events to the form, and the tests then
 * read the machine's Keys rows and the skin's control states. The remaining tests call
 * TPanelSkin::Build, FitPanelClient, TMainForm and TPanelView directly, without the fixture.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/machine_tables.h"
#include "framework/stream.h"
#include "host/control_panel_form.h"
#include "host/dialogs.h"
#include "host/main_form.h"
#include "host/panel_view.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "tests_host/host_test_support.h"

namespace {

// Shared by the fixture and the main-window test, so both pick the same catalogue entry.
const char* const PanelDescription = "ZX/Panel/Spectrum48Panel.cfg";

// The 48K with its keyboard panel, from the built data folder.
class ControlPanel : public ::testing::Test {
 protected:
  // The data root is set before the emulator is made, and the form is created only after the cast
  // has succeeded. An ASSERT failure here returns early and leaves Form null.
  void SetUp() override {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(PanelDescription, "");
    ASSERT_GE(index, 0) << PanelDescription << " is not in the catalogue";
    Emulator->SetMachineIndex(index);
    Machine = dynamic_cast<TZXSpectrum48*>(Emulator->Document.Machine());
    ASSERT_NE(Machine, nullptr);
    // The callback only counts, and the pause-key test reads the count.
    Form = std::make_unique<TControlPanelForm>(*Emulator, [this] { ++Pauses; });
    Form->show();
  }
  // The form, built from *Emulator, is destroyed before the emulator. The data root is cleared so
  // later tests do not inherit it.
  void TearDown() override {
    Form.reset();
    Emulator.reset();
    Folders().SetDataRoot("");
  }

  // The position is in the view's widget pixels, with its global position derived through
  // mapToGlobal. A release reports NoButton as the buttons still held, while a press or move
  // reports the left button.
  void Mouse(QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(Form->View()->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form->View(), &event);
  }
  // Key events go to the form itself, not to the view.
  void Key(QEvent::Type type, int key, const QString& text) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(Form.get(), &event);
  }

  TQuietHost Host;
  std::unique_ptr<TEmulator> Emulator;
  // Not owned here; it points into the emulator's document and is valid only while Emulator lives.
  TZXSpectrum48* Machine = nullptr;
  std::unique_ptr<TControlPanelForm> Form;
  int Pauses = 0;
};

// One panel button: its name as a number, the Spectrum key it must hold, and its rectangle in
// panel pixels, not widget pixels.
struct TKeyCase {
  int Identifier;
  TZXSpectrum48::TZXKey Key;
  QRect PanelRect;  // where the grid put the button
};

}  // namespace

TEST_F(ControlPanel, ClickingAButtonHoldsThatSpectrumKeyUntilReleased) {
  const TKeyCase cases[] = {
      {1, {3, 0}, {12, 12, 40, 36}},     // 1
      {11, {2, 0}, {12, 56, 40, 36}},    // Q
      {30, {6, 0}, {444, 100, 40, 36}},  // ENTER
      {31, {0, 0}, {12, 144, 40, 36}},   // CAPS SHIFT
      {39, {7, 1}, {396, 144, 40, 36}},  // SYMBOL SHIFT
      {40, {7, 0}, {444, 144, 40, 36}},  // SPACE
  };
  // The panel description must yield exactly 40 controls.
  ASSERT_EQ(Form->Skin().Controls.size(), 40u);
  Form->resize(Form->size() * 3 / 2);  // clicks land in scaled rectangles
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Identifier);
    const int button = Form->Skin().FindButton(std::to_string(c.Identifier));
    ASSERT_GE(button, 0);
    // Rectangles stay in panel pixels after the resize; only the click point is mapped through
    // ToWidget.
    EXPECT_EQ(Form->Skin().Controls[size_t(button)].Rect, c.PanelRect);
    const QPoint centre = Form->View()->ToWidget(c.PanelRect).center();
    Mouse(QEvent::MouseButtonPress, centre);
    EXPECT_TRUE(Machine->IsKeyDown(c.Key));
    EXPECT_TRUE(Form->Skin().Controls[size_t(button)].Down);
    int held = 0;
    // A held key clears its bit in a row, so the zero bits across all rows are counted. For
    // example, a row of 0xFE adds one and a row of 0xFF adds none.
    for (uint8_t row : Machine->Keys) held += 8 - __builtin_popcount(row);
    EXPECT_EQ(held, 1);  // that key alone
    Mouse(QEvent::MouseButtonRelease, centre);
    EXPECT_FALSE(Machine->IsKeyDown(c.Key));
    EXPECT_FALSE(Form->Skin().Controls[size_t(button)].Down);
  }
  // Hiding the window lets go of a key the mouse still holds.
  const QPoint one = Form->View()->ToWidget(cases[0].PanelRect).center();
  // The mouse is pressed but never released before the window is hidden.
  Mouse(QEvent::MouseButtonPress, one);
  ASSERT_TRUE(Machine->IsKeyDown(cases[0].Key));
  Form->hide();
  EXPECT_FALSE(Machine->IsKeyDown(cases[0].Key));
}

// Q maps to button "11", the same button the mouse test clicks for Q, and only one typed button is
// held at a time.
TEST_F(ControlPanel, TypedTextPressesTheButtonOfTheKeyTable) {
  const TZXSpectrum48::TZXKey q{2, 0}, w{2, 1}, space{7, 0};
  Key(QEvent::KeyPress, Qt::Key_Q, "q");
  EXPECT_TRUE(Machine->IsKeyDown(q));
  EXPECT_EQ(Form->TypedButtons(), std::vector<int>{Form->Skin().FindButton("11")});
  Key(QEvent::KeyPress, Qt::Key_W, "w");  // ignored while Q is held by typing
  EXPECT_FALSE(Machine->IsKeyDown(w));
  Key(QEvent::KeyRelease, Qt::Key_W, "w");  // any release lets go
  // The W release also releases Q, which typing held, and empties TypedButtons.
  EXPECT_FALSE(Machine->IsKeyDown(q));
  EXPECT_TRUE(Form->TypedButtons().empty());
  Key(QEvent::KeyPress, Qt::Key_Period, ".");  // not in the table: nothing
  EXPECT_TRUE(Form->TypedButtons().empty());
  Key(QEvent::KeyRelease, Qt::Key_Period, ".");
  // Space goes through the key table as well and is released by its own release event.
  Key(QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(Machine->IsKeyDown(space));
  Key(QEvent::KeyRelease, Qt::Key_Space, " ");
  EXPECT_FALSE(Machine->IsKeyDown(space));
}

// Pause goes to the form's callback and Menu opens the form's panel menu. Neither may clear a key
// bit in the machine.
TEST_F(ControlPanel, PauseKeyTogglesPauseAndMenuKeyOpensThePanelMenu) {
  Key(QEvent::KeyPress, Qt::Key_Pause, "");
  EXPECT_EQ(Pauses, 1);
  Key(QEvent::KeyPress, Qt::Key_Menu, "");
  EXPECT_TRUE(Form->PanelMenu()->isVisible());
  // The menu is closed before the rows are checked.
  Form->PanelMenu()->close();
  for (uint8_t row : Machine->Keys) EXPECT_EQ(row & 0x1F, 0x1F);  // neither reached the keyboard
}

// Both a wide and a tall request must end at the panel's height-to-width ratio of 192/496, about
// 0.387, within 0.01. The width must stay at least 496/4 + 64 = 188 pixels.
TEST_F(ControlPanel, WindowKeepsThePanelsProportion) {
  for (QSize wanted : {QSize(900, 200), QSize(300, 500)}) {
    Form->resize(wanted);
    const QSize view = Form->View()->size();
    EXPECT_NEAR(double(view.height()) / view.width(), 192.0 / 496, 0.01) << view.width() << "x" << view.height();
    EXPECT_GE(view.width(), 496 / 4 + 64);
  }
}

// Every colour of the Up picture is collected first. The view is then drawn at 1.5 times that
// size, so scaling cannot copy pixels one to one.
TEST_F(ControlPanel, PicturesAreFilteredOnlyWithBilinearFiltering) {
  std::set<QRgb> own;
  const QImage& up = Form->Skin().Up;
  for (int y = 0; y < up.height(); ++y)
    for (int x = 0; x < up.width(); ++x) own.insert(up.pixel(x, y));
  Form->View()->resize(up.size() * 3 / 2);
  for (bool filtered : {false, true}) {
    Form->View()->Filtered = filtered;
    // Converted to ARGB32 so that pixel values can be compared with the set.
    const QImage shown = Form->View()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int foreign = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) foreign += own.count(shown.pixel(x, y)) == 0;
    // Blending neighbouring pixels creates colours the picture does not have, while unfiltered
    // scaling only repeats existing ones.
    if (filtered)
      EXPECT_GT(foreign, 0);
    else
      EXPECT_EQ(foreign, 0);
  }
}

TEST_F(ControlPanel, PressedButtonShowsTheDownPictureAndHoveredTheSelectedOne) {
  TPanelView& view = *Form->View();
  // At one widget pixel per panel pixel, skin rectangles can cut the grabbed image directly.
  view.resize(Form->Skin().Size);  // one widget pixel per panel pixel
  const int q = Form->Skin().FindButton("11"), w = Form->Skin().FindButton("12");
  const QRect q_rect = Form->Skin().Controls[size_t(q)].Rect, w_rect = Form->Skin().Controls[size_t(w)].Rect;
  // Q is held through SetButton while the mouse only hovers over W.
  Form->SetButton(q, true);
  QMouseEvent hover(QEvent::MouseMove, QPointF(w_rect.center()), QPointF(view.mapToGlobal(w_rect.center())),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &hover);
  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(shown.copy(q_rect), Form->Skin().Down.copy(q_rect));
  EXPECT_EQ(shown.copy(w_rect), Form->Skin().Selected.copy(w_rect));
  // Without this check, an identical Down and Up picture would let the Q comparison pass
  // vacuously.
  EXPECT_NE(Form->Skin().Down.copy(q_rect), Form->Skin().Up.copy(q_rect));
  const QRect idle = Form->Skin().Controls[0].Rect;
  EXPECT_EQ(shown.copy(idle), Form->Skin().Up.copy(idle));
  // Q is released again before the test ends.
  Form->SetButton(q, false);
}

// Every way of breaking an otherwise usable description must throw EEmulatorError with the same
// installation message. The pictures live in a temporary folder, and broken.png holds text rather
// than image data.
TEST(PanelSkin, BrokenControlPanelDataIsTheInstallationError) {
  QTemporaryDir folder;
  const std::string root = folder.path().toStdString() + "/";
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::darkGray);
  ASSERT_TRUE(picture.save(QString::fromStdString(root + "up.bmp")));
  WriteWholeFile(root + "broken.png", "not a picture", 13);
  const std::string description = root + "Panel.cfg";
  // The message joins the description path and the advice with a carriage return, and the
  // comparison is exact.
  const std::string message = "Incorrect configuration file " + description + "\rPlease download all files again";

  struct TCase {
    const char* Name;
    std::function<void(TMachineTables&)> Break;
  };
  const TCase cases[] = {
      {"missing up picture", [](TMachineTables& t) { t.Bitmaps.UpBitmap = "missing.png"; }},
      {"unreadable down picture", [](TMachineTables& t) { t.Bitmaps.DownBitmap = "broken.png"; }},
      {"unknown control kind", [](TMachineTables& t) { t.Controls[0].Control = "Knob"; }},
      {"negative width", [](TMachineTables& t) { t.Controls[0].Width = -5; }},
      {"grid names a control that is not there", [](TMachineTables& t) { t.Grids[0].ControlIndexes = "1..3"; }},
      {"grid without columns", [](TMachineTables& t) { t.Grids[0].ColumnCount = 0; }},
  };
  // A minimal description that builds: two controls of 1 by 1 and one grid.
  auto usable = [] {
    TMachineTables tables;
    tables.Bitmaps.UpBitmap = "UP.BMP";  // names are found without regard to case
    tables.Controls = {{"ButtonPush", "7", 0, 0, 1, 1}, {"Bulb", "Lamp", 0, 0, 1, 1}};
    // The list "2,1" names controls by 1-based index, so the second control takes the first cell
    // at (2,1) and the first control the next cell at (14,1). "1..3" fails below because there is
    // no third control.
    tables.Grids = {{2, 1, 16, 8, 1, 2, 4, 4, "2,1"}};
    return tables;
  };
  // The same skin is rebuilt for every case, starting from the usable description each time.
  TPanelSkin skin;
  skin.Build(usable(), description);
  EXPECT_EQ(skin.Size, QSize(20, 10));  // a description without a size takes the picture's
  EXPECT_EQ(skin.Controls[1].Rect, QRect(2, 1, 4, 4));
  EXPECT_EQ(skin.Controls[0].Rect, QRect(14, 1, 4, 4));
  EXPECT_EQ(skin.Down.size(), skin.Up.size());  // no down picture: the up one
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMachineTables tables = usable();
    c.Break(tables);
    // Any other exception type escapes the catch, and gtest then fails the test.
    try {
      skin.Build(tables, description);
      ADD_FAILURE() << "built";
    } catch (const EEmulatorError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// Traced cases. A 400-wide request for a 2:1 panel gets height 200. A width of 20 is raised to the
// minimum of 100, and the height follows as 50. A square panel with a minimum height of 80 becomes
// 80x80. A maximum area of 20000 caps a 2000-wide request at the panel's own 200x100.
TEST(PanelSkin, ClientSizeKeepsProportionBetweenMinimumAndAQuarterOfTheScreen) {
  struct TCase {
    QSize Wanted, Panel, Minimum;
    qint64 MaxArea;
    QSize Expected;
  } cases[] = {
      {{400, 50}, {200, 100}, {10, 10}, 1000000, {400, 200}},   // height follows width
      {{20, 500}, {200, 100}, {100, 40}, 1000000, {100, 50}},   // minimum width
      {{50, 10}, {100, 100}, {10, 80}, 1000000, {80, 80}},      // minimum height
      {{2000, 10}, {200, 100}, {10, 10}, 20000, {200, 100}},    // a quarter of the screen at most
  };
  for (const TCase& c : cases) EXPECT_EQ(FitPanelClient(c.Wanted, c.Panel, c.Minimum, c.MaxArea), c.Expected);
}

// The form lives in its own block, so it is destroyed before the data root is cleared.
TEST(MainWindow, MachineWithAPanelPictureShowsItsControlPanel) {
  Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
  {
    TMainForm form(nullptr);
    const int panel = form.Emulator().Catalogue.IndexOf(PanelDescription, "");
    const int plain = form.Emulator().Catalogue.IndexOf("Test/TestComputer.cfg", "");
    ASSERT_GE(panel, 0);
    ASSERT_GE(plain, 0);
    form.Emulator().SetMachineIndex(panel);
    ASSERT_NE(form.ControlPanel(), nullptr);
    EXPECT_TRUE(form.ControlPanel()->isVisible());
    // The window title is the translated name of the panel machine.
    EXPECT_EQ(form.ControlPanel()->windowTitle(), Tr("SZXSpectrum48Panel"));
    form.Emulator().SetMachineIndex(plain);
    EXPECT_EQ(form.ControlPanel(), nullptr);  // it belonged to the old machine
    form.ShowControlPanel();
    EXPECT_EQ(form.ControlPanel(), nullptr);  // this one has no panel picture
  }
  Folders().SetDataRoot("");
}

// The skin is 100x20 pixels and the view is 200x40, so every control is scaled by two. The bar
// covers widget x 0 to 160, and x=120 gives 120/160 = 75. Dragging to x=300 is clamped to 100. The
// button covers widget x 160 to 200, so x=190 hits it.
TEST(PanelView, MouseDrivesButtonsAndTrackBarsInScaledRectangles) {
  TPanelSkin skin;
  skin.Size = QSize(100, 20);
  skin.Up = skin.Down = skin.Selected = QImage(skin.Size, QImage::Format_ARGB32_Premultiplied);
  TSkinControl bar;
  bar.Kind = TPanelControlKind::TrackBar;
  bar.Rect = QRect(0, 0, 80, 20);
  TSkinControl button;
  button.Rect = QRect(80, 0, 20, 20);
  skin.Controls = {bar, button};
  TPanelView view(skin, nullptr);
  view.resize(200, 40);
  // The button's down flag is stored as 1 or 0 in the position slot.
  std::vector<std::pair<int, int>> events;  // (control, position or down)
  view.OnTrackBar = [&](int control, int position) { events.push_back({control, position}); };
  view.OnButton = [&](int control, bool down) { events.push_back({control, down}); };
  auto mouse = [&](QEvent::Type type, int x) {
    QMouseEvent event(type, QPointF(x, 20), QPointF(x, 20), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  };
  mouse(QEvent::MouseButtonPress, 120);  // three quarters along the bar's 160 widget pixels
  mouse(QEvent::MouseMove, 300);          // dragged past the end
  mouse(QEvent::MouseButtonRelease, 300);
  mouse(QEvent::MouseButtonPress, 190);   // the button
  mouse(QEvent::MouseButtonRelease, 190);
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{0, 75}, {0, 100}, {1, 1}, {1, 0}}));
  // The view writes the dragged position back into the skin it was given.
  EXPECT_EQ(skin.Controls[0].Position, 100);
}
