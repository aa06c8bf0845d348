/*
 * Tests three host dialogs: the confirmation message box, the program file window and the hot keys
 * window. Each dialog test registers a WhenDialogShows callback before starting the modal call.
 * The callback presses a button or changes a control once the dialog is up. The test then checks
 * what the modal call returned.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "framework/em_actions.h"
#include "framework/file_formats.h"
#include "host/hot_keys_form.h"
#include "host/message_form.h"
#include "host/special_open_file_form.h"
#include "tests_host/host_test_support.h"

// With OkIsYes and CancelIsNo set, OK answers Yes and Cancel answers No. With no flags, the
// answers are Ok and Cancel.
TEST(ConfirmationWindow, AnswersFollowTheFlags) {
  struct TCase {
    int Flags;
    bool PressOk;
    TMessageForm::TAnswer Answer;
  };
  const TCase cases[] = {
      {TMessageForm::OkIsYes | TMessageForm::CancelIsNo, true, TMessageForm::TAnswer::Yes},
      {TMessageForm::OkIsYes | TMessageForm::CancelIsNo, false, TMessageForm::TAnswer::No},
      {0, true, TMessageForm::TAnswer::Ok},
      {0, false, TMessageForm::TAnswer::Cancel},
  };
  for (const TCase& c : cases) {
    // A fresh form is built for each case, so every Run starts from an unanswered dialog.
    TMessageForm form(nullptr, "Caption", "SQuitConfirmation", true, true, c.Flags);
    // The callback has to be registered before Run, because Run does not return until a button
    // closes the dialog.
    WhenDialogShows([&](QDialog&) { (c.PressOk ? form.OkButton : form.CancelButton)->click(); });
    // The streamed flags and button identify which case failed.
    EXPECT_EQ(form.Run(), c.Answer) << c.Flags << " " << c.PressOk;
  }
}

// Confirm takes ask_again by reference. Unchecking the box and then rejecting the dialog gives
// false and writes false back into the flag.
TEST(ConfirmationWindow, CheckBoxStateGoesBackIntoTheFlag) {
  bool ask_again = true;
  WhenDialogShows([](QDialog& dialog) {
    dialog.findChild<QCheckBox*>()->setChecked(false);
    dialog.reject();
  });
  EXPECT_FALSE(Confirm(nullptr, "Full screen", "SFullScreenConfirmation", ask_again));
  EXPECT_FALSE(ask_again);
}

TEST(ProgramFileWindow, ButtonsGiveLoadRunOrNothing) {
  TSpecialOpenFile content;
  content.AddFileInfo("/tmp/games/game.rk");
  content.AddSeparator();
  // The address 0x1A2 is expected in the text as "$01A2", with four hex digits after a dollar
  // sign.
  content.AddInfo("SSOFStartAddress", TSpecialOpenFile::Address(0x1A2));
  struct TCase {
    int Button;
    TSpecialOpenFile::TAnswer Answer;
  };
  // Button indices 0, 1 and 2 select Load, Run and Cancel from the buttons array built below.
  for (TCase c : {TCase{0, TSpecialOpenFile::TAnswer::Load}, TCase{1, TSpecialOpenFile::TAnswer::LoadAndRun},
                  TCase{2, TSpecialOpenFile::TAnswer::None}}) {
    TSpecialOpenFileForm form(nullptr, content);
    EXPECT_TRUE(SpecialOpenFileText(content).contains("$01A2"));
    EXPECT_TRUE(SpecialOpenFileText(content).contains("game.rk"));
    QPushButton* buttons[] = {form.LoadButton, form.RunButton, form.CancelButton};
    WhenDialogShows([&](QDialog&) { buttons[c.Button]->click(); });
    EXPECT_EQ(form.Execute(), c.Answer);
  }
}

// The current tab chooses which action set fills Grid. Tab 0 shows the one keyboard row and tab 1
// shows the two emulator rows.
TEST(HotKeysWindow, TabsChooseTheRows) {
  TEmActions keyboard, emulator;
  keyboard.Add("SStartItem", "F5");
  emulator.Add("SExitItem", "Shift+Ctrl+Alt+X");
  emulator.Add("SSettingsItem", "Shift+Ctrl+Alt+F10");
  THotKeysForm form(nullptr, keyboard, emulator);
  ASSERT_EQ(form.Grid->rowCount(), 1);
  EXPECT_EQ(form.Grid->item(0, 1)->text().toStdString(), "F5");
  // Switching the tab refills the grid, so the row count changes from 1 to 2.
  form.Tabs->setCurrentIndex(1);
  ASSERT_EQ(form.Grid->rowCount(), 2);
  EXPECT_EQ(form.Grid->item(1, 1)->text().toStdString(), "Shift+Ctrl+Alt+F10");
  // The first cell of a row cannot be selected.
  EXPECT_FALSE(form.Grid->item(0, 0)->flags() & Qt::ItemIsSelectable);
  TEmActions none;
  THotKeysForm empty(nullptr, none, none);
  // A window with no actions at all disables its grid.
  EXPECT_FALSE(empty.Grid->isEnabled());
}
