/*
 * Tests the settings window, the volume slider mapping and the desktop entries. TSettingsTargets
 * hands the form pointers to the values it edits. The form fills its controls from those values
 * when it is built, and Apply writes the controls back through the same pointers. The desktop test
 * points the XDG folders into a temporary directory, so the entries it creates and removes stay
 * there.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "framework/common_settings.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "host/desktop_integration.h"
#include "host/settings_form.h"

// Each setting read back from the saved file uses a default opposite to the expected value. A key
// that was never written therefore fails the check.
TEST(SettingsWindow, ApplyWritesTheCommonKeys) {
  QTemporaryDir folder;
  TCommonSettings common;
  TRendererSettings renderer;
  int32_t scale_m = 100, scale_d = 100, font_size = 10;
  TSettingsTargets targets;
  targets.Common = &common;
  targets.Renderer = &renderer;
  targets.ScaleM = &scale_m;
  targets.ScaleD = &scale_d;
  targets.FontSize = &font_size;
  TSettingsForm form(nullptr, targets);
  EXPECT_TRUE(form.ExitConfirmation->isChecked());  // filled from the current values
  form.ExitConfirmation->setChecked(false);
  form.ResetConfirmation->setChecked(false);
  form.MakeBackup->setChecked(false);
  form.MaxRecentFiles->setValue(7);
  form.DefaultProgrammes->setChecked(false);
  EXPECT_TRUE(form.Programmes->isEnabled());
  form.Programmes->setText(folder.path());
  // A folder that does not exist is not stored, so the saved value stays that of a freshly built
  // TCommonSettings.
  form.Floppies->setText(folder.path() + "/missing");  // ignored: no such folder
  form.Stretch->setChecked(false);
  form.ShowSpeed->setChecked(true);
  form.SkipCount->setValue(2);
  // The Scale items carry the scale as their data. Choosing 160 gives scale_m 160 over scale_d
  // 100.
  form.Scale->setCurrentIndex(form.Scale->findData(160));
  form.Apply();

  // The filer writes the settings to a file in the temporary folder, and its reader reads them
  // back from the "Common" group.
  TQrBinaryGroupFiler filer(folder.filePath("Varnix.config").toStdString(), false);
  common.Save(filer.Writer());
  TQrGroupReader& reader = filer.Reader();
  reader.BeginGroup("Common");
  EXPECT_FALSE(reader.ReadBoolean("ExitConfirmation", true));
  EXPECT_FALSE(reader.ReadBoolean("ResetConfirmation", true));
  EXPECT_TRUE(reader.ReadBoolean("FullScreenConfirmation", false));
  EXPECT_FALSE(reader.ReadBoolean("MakeBackupCopy", true));
  EXPECT_EQ(reader.ReadInteger("MaxRecentFiles", 0), 7);
  EXPECT_FALSE(reader.ReadBoolean("DefaultProgrammesDirectory", true));
  // The stored custom folder has a trailing slash appended to the path that was typed.
  EXPECT_EQ(reader.ReadString("CustomProgrammesDirectory", ""), folder.path().toStdString() + "/");
  EXPECT_EQ(reader.ReadString("CustomFloppiesDirectory", "?"), TCommonSettings().CustomFloppiesDirectory);
  reader.EndGroup("Common");
  EXPECT_FALSE(renderer.Stretch);
  EXPECT_TRUE(renderer.ShowSpeed);
  EXPECT_EQ(renderer.SkipCount, 2);
  EXPECT_EQ(scale_m, 160);
  EXPECT_EQ(scale_d, 100);
}

TEST(SettingsWindow, VolumeSliderIsLogarithmic) {
  struct TCase {
    int Slider;
    int32_t Volume;
  };
  // Slider 100 is full volume, and each halving of the slider lowers the volume by 1000. So 50
  // gives -1000, 25 gives -2000, and 1 gives -6644.
  for (TCase c : {TCase{100, 0}, TCase{50, -1000}, TCase{25, -2000}, TCase{1, -6644}}) {
    EXPECT_EQ(SliderToVolume(c.Slider), c.Volume) << c.Slider;
    // The mapping must round-trip in both directions for every case.
    EXPECT_EQ(VolumeToSlider(c.Volume), c.Slider) << c.Volume;
  }
  EXPECT_EQ(VolumeToSlider(-10000), 0);  // below the slider's range; the slider clamps to 1
}

TEST(DesktopIntegration, EntriesAreCreatedAndRemoved) {
  QTemporaryDir folder;
  // Redirecting these variables keeps the menu and desktop entries inside the temporary folder.
  // They are unset again at the end of the test.
  qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
  qputenv("XDG_DESKTOP_DIR", folder.filePath("desktop").toUtf8());
  TDesktopIntegration desktop("/opt/varnix/bin/varnix");
  EXPECT_FALSE(desktop.HasProgramGroup());
  desktop.SetProgramGroup(true);
  desktop.SetDesktopShortcut(true);
  desktop.SetAssociation(true);
  EXPECT_TRUE(desktop.HasProgramGroup());
  EXPECT_TRUE(desktop.HasDesktopShortcut());
  EXPECT_TRUE(desktop.IsAssociated());
  QFile entry(QString::fromStdString(desktop.MenuEntryFile()));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(entry.readAll());
  // The Exec line quotes the program path and passes the opened file as %f.
  EXPECT_TRUE(text.contains("Exec=\"/opt/varnix/bin/varnix\" %f"));
  EXPECT_TRUE(text.contains("MimeType=application/x-varnix-document;"));
  desktop.SetDesktopShortcut(false);
  desktop.SetAssociation(false);
  desktop.SetProgramGroup(false);
  EXPECT_FALSE(desktop.HasDesktopShortcut());
  EXPECT_FALSE(desktop.IsAssociated());
  EXPECT_FALSE(desktop.HasProgramGroup());
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_DESKTOP_DIR");
}

// Collects the text of every check box and label in the window, so the test can check which
// settings are offered.
TEST(SettingsWindow, OffersNoFullScreenSettingsTheWindowSystemCannotKeep) {
  TCommonSettings common;
  TRendererSettings renderer;
  TSettingsTargets targets;
  targets.Common = &common;
  targets.Renderer = &renderer;
  TSettingsForm form(nullptr, targets);
  QStringList texts;
  for (QCheckBox* box : form.findChildren<QCheckBox*>()) texts << box->text();
  for (QLabel* label : form.findChildren<QLabel*>()) texts << label->text();
  // Full screen covers the screen in its own mode; no mode, refresh rate or retrace wait to choose.
  for (const char* id : {"SConsoleParametersWaitRetrace", "SConsoleParametersMode"})
    EXPECT_FALSE(texts.contains(QString::fromStdString(Translate(id)))) << id;
  EXPECT_TRUE(texts.contains(QString::fromStdString(Translate("SConsoleParametersFullScreenStretch"))));
  // Apply must leave the stored renderer values for the hidden settings unchanged.
  renderer.WaitRetrace = false;
  renderer.FullScreenWidth = 1024;
  form.Apply();
  EXPECT_FALSE(renderer.WaitRetrace) << "stored values stay as they are";
  EXPECT_EQ(renderer.FullScreenWidth, 1024);
}
