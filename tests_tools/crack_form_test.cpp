#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "emulator/tool_windows.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "host_tools/crack_form.h"
#include "host_tools/crack_search_dialog.h"
#include "host_tools/register_tool_windows.h"
#include "tests_tools/modal_dialog.h"
#include "tests_tools/spectrum48_bench.h"
#include "tests_tools/tool_test_support.h"

namespace {
// Two memory blocks, the second one small, and nothing else to search.
class TMemoryTestComputer : public TComputer {
 public:
  TMemoryTestComputer() {
    SetFrequency(3500000);
    Ram = CreateDevice<TMemory>("Memory");
    Ram->SetSize(4096);
    Video = CreateDevice<TMemory>("Video");
    Video->SetSize(256);
  }
  const char* ClassName() const override { return "TMemoryTestComputer"; }
  TMemory* Ram;
  TMemory* Video;
};

// What the user chooses in the search dialog; an empty value text leaves the
// edit as it is, a custom type set goes through the type dialog.
struct TSearchAnswer {
  int Mode = TMemoryCracker::ExactValue;
  QString Value;
  int Types = TCrackSearchDialog::AllTypes;
  uint8_t CustomTypes = 0;
  int Compare = TMemoryCracker::Changed;
};
}  // namespace

class CrackFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    Form = std::make_unique<TCrackForm>();
    Form->Connect(Memory);
  }
  void TearDown() override {
    Form->Disconnect();
    Form.reset();
    ToolWindowTest::TearDown();
  }
  template <class T>
  T* Child(const char* name) {
    T* child = Form->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void Click(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }
  // Answers the dialog that the button opens, as a user would.
  void Ask(const char* button, const TSearchAnswer& answer) {
    WhenModalShows([answer](QDialog& dialog) {
      dialog.findChild<QComboBox*>("Mode")->setCurrentIndex(answer.Mode);
      if (!answer.Value.isEmpty()) dialog.findChild<QLineEdit*>("Value")->setText(answer.Value);
      auto* types = dialog.findChild<QComboBox*>("Types");
      if (answer.Types == TCrackSearchDialog::CustomTypes) {
        const uint8_t custom = answer.CustomTypes;
        WhenModalShows([custom](QDialog& type_dialog) {
          for (int bit = 0; bit < 8; ++bit)
            type_dialog.findChild<QCheckBox*>(QStringLiteral("Type%1").arg(bit))->setChecked((custom >> bit) & 1);
          type_dialog.accept();
        });
        emit types->activated(TCrackSearchDialog::CustomTypes);
      } else {
        types->setCurrentIndex(answer.Types);
      }
      dialog.findChild<QComboBox*>("Compare")->setCurrentIndex(answer.Compare);
      dialog.accept();
    });
    Click(button);
  }
  QTableWidget* Candidates() { return Child<QTableWidget>("Candidates"); }
  QTableWidget* Watches() { return Child<QTableWidget>("Watches"); }
  QString Cell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  void Edit(int row, int column, const QString& text) { Watches()->item(row, column)->setText(text); }

  TMemoryTestComputer Memory;
  std::unique_ptr<TCrackForm> Form;
};

TEST_F(CrackFormTest, SearchAndSieveRunThroughTheDialogOnTheSelectedBlock) {
  EXPECT_EQ(Child<QComboBox>("Blocks")->count(), 2);
  EXPECT_EQ(Child<QComboBox>("Blocks")->currentText(), "Memory");
  EXPECT_EQ(Form->SelectedBlock(), Memory.Ram);
  Memory.Ram->SetByte(0x100, 7);
  Memory.Ram->SetByte(0x200, 7);
  Memory.Ram->SetByte(0x201, 0x12);  // a word there is 1207h, not 7
  Memory.Ram->SetByte(0x300, 0xFF);

  Ask("Search", {TMemoryCracker::ExactValue, "7", TCrackSearchDialog::CustomTypes, 1 << CrackByte});
  TMemoryCracker& cracker = Form->Cracker();
  EXPECT_EQ(cracker.SearchMode, TMemoryCracker::ExactValue);
  EXPECT_EQ(cracker.TypeSet, 1 << CrackByte);
  EXPECT_EQ(cracker.SearchValue, 7);
  ASSERT_EQ(cracker.CandidateCount(), 2);
  ASSERT_EQ(Candidates()->rowCount(), 2);
  EXPECT_EQ(Cell(Candidates(), 0, 0), "00000100");
  EXPECT_EQ(Cell(Candidates(), 1, 0), "00000200");
  EXPECT_EQ(Cell(Candidates(), 1, 1), "7");
  EXPECT_EQ(Cell(Candidates(), 1, 2).toStdString(), Translate("SCrackTypeByte"));

  Memory.Ram->SetByte(0x100, 9);
  Ask("Sieve", {TMemoryCracker::UnknownValue, "", TCrackSearchDialog::CustomTypes, 1 << CrackByte,
                TMemoryCracker::Increased});
  EXPECT_EQ(cracker.CompareMode, TMemoryCracker::Increased);
  ASSERT_EQ(cracker.CandidateCount(), 1);
  EXPECT_EQ(cracker.Candidate(0).Value, 9u) << "a kept candidate compares with its new value next time";
  EXPECT_EQ(Cell(Candidates(), 0, 1), "9");

  // The signed preset shows extended values; the unsigned types never hold -1.
  Ask("Search", {TMemoryCracker::ExactValue, "-1", TCrackSearchDialog::SignedTypes});
  EXPECT_EQ(cracker.TypeSet, CrackSignedTypes);
  ASSERT_EQ(cracker.CandidateCount(), 1);
  EXPECT_EQ(Cell(Candidates(), 0, 0), "00000300");
  EXPECT_EQ(Cell(Candidates(), 0, 1), "-1");
  EXPECT_EQ(Cell(Candidates(), 0, 2).toStdString(), Translate("SCrackTypeShortInteger"));

  // The second block: the whole of it, and nothing of the first.
  Child<QComboBox>("Blocks")->setCurrentIndex(1);
  Memory.Video->SetByte(255, 0x2C);
  Memory.Video->SetByte(0, 0x01);  // a word at the last offset would wrap; it does not fit
  Ask("Search", {TMemoryCracker::ExactValue, "300", TCrackSearchDialog::AllTypes});
  EXPECT_EQ(cracker.CandidateCount(), 0);
  Memory.Video->SetByte(10, 0x2C);
  Memory.Video->SetByte(11, 0x01);
  Ask("Search", {TMemoryCracker::ExactValue, "300", TCrackSearchDialog::UnsignedTypes});
  ASSERT_EQ(cracker.CandidateCount(), 2);  // word and long word at 10
  EXPECT_EQ(Cell(Candidates(), 0, 0), "0000000a");
  EXPECT_EQ(Cell(Candidates(), 0, 1), "300");
}

TEST_F(CrackFormTest, TheDialogShowsWhatTheModeNeedsAndRefusesAValueThatIsNoInteger) {
  struct Case {
    const char* button;
    int mode;
    bool value_shown, compare_shown, compare_enabled;
  } cases[] = {
      {"Search", TMemoryCracker::ExactValue, true, false, false},
      {"Search", TMemoryCracker::RangeOfValues, true, false, false},
      {"Search", TMemoryCracker::UnknownValue, false, true, false},
      {"Sieve", TMemoryCracker::ExactValue, true, false, true},
      {"Sieve", TMemoryCracker::UnknownValue, false, true, true},
  };
  Memory.Ram->SetByte(5, 1);
  Form->Cracker().TypeSet = 1 << CrackByte;
  Form->Cracker().SearchValue = 1;
  Form->Cracker().Search(*Memory.Ram);  // something to sieve
  Form->Refresh();
  for (const Case& c : cases) {
    bool value_shown = false, compare_shown = false, compare_enabled = false;
    WhenModalShows([&, c](QDialog& dialog) {
      dialog.findChild<QComboBox*>("Mode")->setCurrentIndex(c.mode);
      value_shown = dialog.findChild<QLineEdit*>("Value")->isVisibleTo(&dialog);
      auto* compare = dialog.findChild<QComboBox*>("Compare");
      compare_shown = compare->isVisibleTo(&dialog);
      compare_enabled = compare->isEnabled();
      dialog.reject();
    });
    Click(c.button);
    EXPECT_EQ(value_shown, c.value_shown) << c.button << " " << c.mode;
    EXPECT_EQ(compare_shown, c.compare_shown) << c.button << " " << c.mode;
    EXPECT_EQ(compare_enabled, c.compare_enabled) << c.button << " " << c.mode;
  }
  EXPECT_EQ(Form->Cracker().CandidateCount(), 1) << "cancelled dialogs change nothing";

  // "abc" keeps the dialog open with an error; the corrected value is taken.
  bool still_open = false;
  WhenModalShows([&](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("Value")->setText("abc");
    dialog.accept();
    still_open = dialog.isVisible();
    dialog.findChild<QLineEdit*>("Value")->setText("0x20");
    dialog.accept();
  });
  Click("Search");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Form->Cracker().SearchValue, 0x20);
}

TEST_F(CrackFormTest, TheCandidateListShowsAtMostAThousandRows) {
  Ask("Search", {TMemoryCracker::UnknownValue, "", TCrackSearchDialog::AllTypes});
  const int expected = 4096 + 4095 + 4093 + 4096 + 4095 + 4093;
  EXPECT_EQ(Form->Cracker().CandidateCount(), expected);
  EXPECT_EQ(Candidates()->rowCount(), TCrackForm::MaxCandidateRows);
  EXPECT_TRUE(Child<QLabel>("CandidateCount")->text().endsWith(QString::number(expected)));
  // Add all takes every candidate, up to the watch list's limit.
  Click("AddAll");
  EXPECT_EQ(Form->Cracker().WatchCount(), TMemoryCracker::MaxWatches);
  EXPECT_EQ(Watches()->rowCount(), TMemoryCracker::MaxWatches);
}

TEST_F(CrackFormTest, WatchesAreEditedMaskedAndFrozenByTheTimer) {
  Memory.Ram->SetByte(0x40, 3);
  Memory.Ram->SetByte(0x80, 3);
  Ask("Search", {TMemoryCracker::ExactValue, "3", TCrackSearchDialog::CustomTypes,
                 1 << CrackByte | 1 << CrackShortInt});
  ASSERT_EQ(Form->Cracker().CandidateCount(), 4);  // byte and short integer at 40h and 80h
  // Add copies the selected rows only.
  Candidates()->selectRow(1);
  Click("Add");
  ASSERT_EQ(Form->Cracker().WatchCount(), 1);
  EXPECT_EQ(Form->Cracker().Watch(0).ValueType, CrackShortInt);
  Candidates()->clearSelection();
  Candidates()->selectRow(2);
  Click("Add");
  ASSERT_EQ(Watches()->rowCount(), 2);
  EXPECT_EQ(Cell(Watches(), 1, 1), "00000080");
  EXPECT_EQ(Cell(Watches(), 1, 3).toStdString(), Translate("SCrackTypeByte"));

  struct Case {
    int row;
    const char* typed;
    uint32_t stored;
    const char* shown;
  } values[] = {
      {1, "300", 44, "44"},     // a byte keeps its low 8 bits
      {1, "lots", 44, "44"},    // no integer: ignored
      {0, "-1", 0xFF, "-1"},    // a short integer shows signed
      {0, "12.5", 0xFF, "-1"},  // ignored
      {0, " 5 ", 5, "5"},
  };
  for (const Case& c : values) {
    Edit(c.row, 2, c.typed);
    EXPECT_EQ(Form->Cracker().Watch(c.row).Value, c.stored) << c.typed;
    EXPECT_EQ(Cell(Watches(), c.row, 2), c.shown) << c.typed;
  }
  Edit(1, 0, "Lives");
  EXPECT_EQ(Form->Cracker().Watch(1).Description, "Lives");
  Edit(1, 1, "00000a00");
  EXPECT_EQ(Form->Cracker().Watch(1).Address, 0xA00u);
  Edit(1, 1, "not hex");
  EXPECT_EQ(Form->Cracker().Watch(1).Address, 0xA00u);
  EXPECT_EQ(Cell(Watches(), 1, 1), "00000a00");

  // Only checked entries are frozen, and only while the timer runs.
  Watches()->item(1, 0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(Form->Cracker().Watch(1).Frozen);
  EXPECT_FALSE(Form->Cracker().Watch(0).Frozen);
  Memory.Ram->SetByte(0xA00, 1);
  Memory.Ram->SetByte(0x40, 1);
  Click("Freeze");
  ASSERT_TRUE(Form->Freezing());
  EXPECT_EQ(Form->FreezeInterval(), TCrackForm::DefaultFreezeInterval);
  QElapsedTimer clock;
  clock.start();
  while (Memory.Ram->GetByte(0xA00) != 44 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Memory.Ram->GetByte(0xA00), 44) << "the timer froze the entry";
  EXPECT_EQ(Memory.Ram->GetByte(0x40), 1) << "an entry not frozen is left alone";
  Click("Freeze");
  EXPECT_FALSE(Form->Freezing());
  Memory.Ram->SetByte(0xA00, 1);
  QTest::qWait(3 * TCrackForm::DefaultFreezeInterval);
  EXPECT_EQ(Memory.Ram->GetByte(0xA00), 1);
}

TEST_F(CrackFormTest, WatchListIsSavedAndLoadedThroughTheWindow) {
  Memory.Ram->SetByte(0x10, 200);
  Ask("Search", {TMemoryCracker::ExactValue, "200", TCrackSearchDialog::CustomTypes, 1 << CrackByte});
  Click("AddAll");
  Edit(0, 0, "Energy");
  Watches()->item(0, 0)->setCheckState(Qt::Checked);
  Dialogs.Files = {PathOf("watch.crk")};
  Click("Save");
  ASSERT_EQ(Dialogs.Filters.size(), 1u);
  EXPECT_NE(Dialogs.Filters[0].find("*.crk"), std::string::npos);
  Click("Clear");
  EXPECT_EQ(Watches()->rowCount(), 0);

  Dialogs.Files = {std::nullopt};  // cancelled
  Click("Load");
  EXPECT_EQ(Form->Cracker().WatchCount(), 0);
  Dialogs.Files = {PathOf("watch.crk")};
  Click("Load");
  ASSERT_EQ(Watches()->rowCount(), 1);
  EXPECT_EQ(Cell(Watches(), 0, 0), "Energy");
  EXPECT_EQ(Watches()->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(Cell(Watches(), 0, 1), "00000010");
  EXPECT_EQ(Cell(Watches(), 0, 2), "200");
  EXPECT_TRUE(Errors.empty());

  // A damaged file is reported or read as far as it goes; the window shows
  // what the list holds.
  const std::string junk = "\x01\x02 MemoryCracker { Count 99999 Variable0 {{{";
  WriteWholeFile(PathOf("junk.crk"), junk.data(), junk.size());
  Dialogs.Files = {PathOf("junk.crk")};
  Click("Load");
  EXPECT_EQ(Watches()->rowCount(), Form->Cracker().WatchCount());
  // The freeze interval is one of the window's settings.
  TQrBinaryGroupFiler settings(PathOf("Varnix.config"), false);
  ToolHost().Settings = &settings;
  TCrackForm other;
  settings.Writer().Reset();
  settings.Writer().BeginGroup("TCrackForm");
  settings.Writer().WriteInteger("FreezeInterval", 35);
  settings.Writer().EndGroup("TCrackForm");
  other.Connect(Memory);
  EXPECT_EQ(other.FreezeInterval(), 35);
  other.Disconnect();
  ToolHost().Settings = nullptr;
}

TEST_F(CrackFormTest, OfferedForEveryMachineWithAMemoryBlock) {
  RegisterToolWindows();
  TToolWindows forms;
  forms.Connect(Memory);
  std::vector<std::string> names;
  for (int i = 0; i < forms.Count(); ++i) {
    names.push_back(forms.Name(i));
    if (names.back() == "TCrackForm") {
      EXPECT_EQ(dynamic_cast<TToolForm*>(ToolWidget(forms.Item(i)))->MenuPlacement(), 2) << "the Additions menu";
    }
  }
  forms.Disconnect();
  EXPECT_NE(std::find(names.begin(), names.end(), "TCrackForm"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "TZXPokeManagerForm"), names.end());
  forms.Connect(*Machine);  // the test computer has no memory block
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TCrackForm");
  forms.Disconnect();
}

// A program of our own keeps a lives counter at A000h, starting at 5, and
// takes a life every 25 frames; at 0 it sets a game-over flag at A010h and
// stops. The search finds the counter by its falling values alone, and
// freezing it keeps the program alive.
TEST_F(CrackFormTest, TheSearchFindsAndFreezesALivesCounterInARunning48KProgram) {
  TSpectrum48Bench bench;
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(150);
  TZilog80& cpu = *bench.Machine->Processor();
  ASSERT_EQ(cpu.GetIY(), 0x5C3A) << "the ROM has started BASIC";
  const uint8_t program[] = {
      0x3E, 0x05, 0x32, 0x00, 0xA0,  // LD A,5 : LD (A000h),A
      0x3E, 0xAA, 0x32, 0x01, 0xA0,  // LD A,AAh : LD (A001h),A
      0xAF, 0x32, 0x10, 0xA0,        // XOR A : LD (A010h),A
      0xFB,                          // EI (the ROM's IM 1 handler keeps running)
      0x06, 0x19,                    // loop: LD B,25
      0x76, 0x10, 0xFD,              // wait: HALT : DJNZ wait
      0x21, 0x00, 0xA0, 0x35,        // LD HL,A000h : DEC (HL)
      0x20, 0xF5,                    // JR NZ,loop
      0x3E, 0x01, 0x32, 0x10, 0xA0,  // LD A,1 : LD (A010h),A
      0xF3, 0x18, 0xFE,              // DI : JR $
  };
  TMemory& memory = *bench.Machine->Memory();
  for (size_t i = 0; i < sizeof program; ++i) memory.SetByte(0x8000 + int32_t(i), program[i]);
  cpu.SetPC(0x8000);
  auto lives = [&] { return memory.GetByte(0xA000); };
  auto game_over = [&] { return memory.GetByte(0xA010); };

  Form->Disconnect();
  Form->Connect(*bench.Machine);
  ASSERT_EQ(Child<QComboBox>("Blocks")->currentText(), "Memory");
  bench.Run(12);  // half way to the first lost life
  ASSERT_EQ(lives(), 5);
  Ask("Search", {TMemoryCracker::ExactValue, "5", TCrackSearchDialog::CustomTypes, 1 << CrackByte});
  EXPECT_GT(Form->Cracker().CandidateCount(), 1) << "the ROM alone holds many fives";
  for (int expected = 4; expected > 1 && Form->Cracker().CandidateCount() > 1; --expected) {
    bench.Run(25);
    ASSERT_EQ(lives(), expected);
    Ask("Sieve", {TMemoryCracker::ExactValue, QString::number(expected), TCrackSearchDialog::CustomTypes,
                  1 << CrackByte});
  }
  ASSERT_EQ(Form->Cracker().CandidateCount(), 1);
  EXPECT_EQ(Cell(Candidates(), 0, 0), "0000a000");

  Click("AddAll");
  ASSERT_EQ(Watches()->rowCount(), 1);
  Edit(0, 2, "9");
  Watches()->item(0, 0)->setCheckState(Qt::Checked);
  Click("Freeze");
  ASSERT_TRUE(Form->Freezing());
  // Frames run faster than the timer here: each frame gets one tick.
  Form->FreezeTick();
  ASSERT_EQ(lives(), 9);
  int lowest = 255;
  for (int frame = 0; frame < 400; ++frame) {
    bench.Run(1);
    lowest = std::min<int>(lowest, lives());
    Form->FreezeTick();
    ASSERT_EQ(lives(), 9) << "frame " << frame;
  }
  EXPECT_EQ(lowest, 8) << "the program went on taking lives";
  EXPECT_EQ(game_over(), 0);

  Click("Freeze");
  bench.Run(9 * 25 + 10);
  EXPECT_EQ(lives(), 0) << "unfrozen, the counter runs out";
  EXPECT_EQ(game_over(), 1);
}
