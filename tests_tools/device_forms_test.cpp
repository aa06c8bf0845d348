/*
 * Exercises the speaker, Covox, tape recorder and WD1793 disk windows against a
 * TDeviceTestComputer. Each test finds child widgets by object name and acts through them, then
 * checks the device fields or the label text. File names and filter choices come from the queued
 * Dialogs answers, and every reported failure collects in Errors. Every test connects its form to
 * the fixture's Devices before touching a control, and the tape test also checks that Disconnect
 * hands the device's listener back.
 */
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <fstream>

#include "framework/stream.h"
#include "host_tools/covox_form.h"
#include "host_tools/speaker_form.h"
#include "host_tools/tape_recorder_form.h"
#include "host_tools/wd1793_form.h"
#include "output/sound_buffer.h"
#include "output/wave_sounder.h"
#include "tests_tools/device_test_computer.h"
#include "tests_tools/tool_test_support.h"

namespace fs = std::filesystem;

class DeviceFormsTest : public ToolWindowTest {
 protected:
  // EXPECT_NE rather than ASSERT_NE, because gtest's fatal assertions can only be used in
  // functions returning void; a missing name is still recorded with the name attached.
  template <class T>
  T* Child(QWidget& form, const QString& name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  std::string Label(QWidget& form, const char* name) { return Child<QLabel>(form, name)->text().toStdString(); }
  bool Enabled(QWidget& form, const char* name) { return Child<QWidget>(form, name)->isEnabled(); }
  // Binary mode keeps image and tape bytes free of newline translation, and the stream closes at
  // the end of the call, before any form opens the file.
  void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A fresh machine per test, clocked at 3500000 with a 44100 Hz tape, whose GetDiskGeometry knows
  // only 655360-byte images.
  TDeviceTestComputer Devices;
};

// Covers both directions of the speaker switch: unchecking writes SoundEnabled at once, while a
// change made on the device reaches the box only through Refresh.
TEST_F(DeviceFormsTest, SpeakerAndCovoxSwitches) {
  TSpeakerForm speaker;
  speaker.Connect(Devices);
  Child<QCheckBox>(speaker, "SoundEnabled")->setChecked(false);
  EXPECT_FALSE(Devices.Beeper->SoundEnabled);
  Devices.Beeper->SoundEnabled = true;
  speaker.Refresh();
  EXPECT_TRUE(Child<QCheckBox>(speaker, "SoundEnabled")->isChecked());

  TCovoxForm covox;
  covox.Connect(Devices);
  auto* amount = Child<QSpinBox>(covox, "SmoothAmount");
  // The smoothing amount stays disabled until the Smooth box is checked.
  EXPECT_FALSE(amount->isEnabled());
  Child<QCheckBox>(covox, "Smooth")->setChecked(true);
  EXPECT_TRUE(Devices.Dac->Buffer()->Smooth);
  EXPECT_TRUE(amount->isEnabled());
  // setValue emits the change signal, so the buffer's smoothing value follows without a Refresh.
  amount->setValue(20);
  EXPECT_EQ(Devices.Dac->Buffer()->SmoothValue(), 20);
  Child<QCheckBox>(covox, "SoundEnabled")->setChecked(false);
  EXPECT_FALSE(Devices.Dac->SoundEnabled);
}

TEST_F(DeviceFormsTest, CovoxMeterFollowsTheLevel) {
  // The sounder is created before the form, and the ASSERT below relies on the DAC buffer then
  // holding samples.
  TWaveSounder sounder(&Devices);
  sounder.SetFrequency(44100);
  TCovoxForm covox;
  covox.Connect(Devices);
  auto* meter = Child<QProgressBar>(covox, "Meter");
  EXPECT_EQ(meter->value(), 0) << "silence";
  ASSERT_GT(Devices.Dac->Buffer()->Count(), 0);
  Devices.Dac->Write(0x40, 0, Devices.Frequency());
  Devices.Dac->EndFrame();
  covox.Refresh();
  // The level is read back from the device after Refresh, and the bar is expected to show it
  // rounded with lround.
  double level = Devices.Dac->MeterLevel();
  EXPECT_GT(level, 80.0);
  EXPECT_LT(level, 95.0);  // a quarter of full scale: about 88
  EXPECT_EQ(meter->value(), int(std::lround(level)));
}

TEST_F(DeviceFormsTest, TapeRecorderShowsTheCassetteAndMovesTheHead) {
  TTapeRecorderForm form;
  bool status_told = false;
  // The listener is installed before Connect, so the later checks show the form keeps calling it
  // while connected and gives it back on Disconnect.
  Devices.Cassette->OnChange = [&] { status_told = true; };
  form.Connect(Devices);
  for (const char* field : {"SizeBytes", "SizeBits", "Duration", "PositionBytes", "PositionPercent"})
    EXPECT_EQ(Label(form, field), "") << "empty cassette: " << field;
  EXPECT_FALSE(Enabled(form, "Save"));

  // 100000 bytes of the pattern i * 37 (mod 256) make 800000 bits; at 44100 samples a second that
  // is 800000 / 44100 = 18.1, shown as "18".
  std::vector<uint8_t> bits(100000);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 37);
  std::string t3 = PathOf("in.t3");
  WriteFile(t3, bits);
  Dialogs.Files = {t3};
  // Filter choices are counted from 1 in the order of the filter string: 1 is T3 and 2 is WAVE.
  Dialogs.FilterChoices = {1};
  Child<QPushButton>(form, "Load")->click();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  ASSERT_EQ(Dialogs.Filters.size(), 1u);
  EXPECT_EQ(Dialogs.Filters[0], "SFileFilterT3 (*.t3)|*.t3|SFileFilterTapeWAV (*.wav)|*.wav");
  EXPECT_EQ(Label(form, "SizeBytes"), "100 000");
  EXPECT_EQ(Label(form, "SizeBits"), "800 000");
  EXPECT_EQ(Label(form, "Duration"), "18");
  // Position 0 shows as byte "1", so the byte readout counts from one.
  EXPECT_EQ(Label(form, "PositionBytes"), "1");
  EXPECT_EQ(Label(form, "PositionPercent"), "0%");
  EXPECT_FALSE(Enabled(form, "RewindToStart"));
  EXPECT_TRUE(Enabled(form, "WindToEnd"));
  EXPECT_FALSE(Enabled(form, "Stop"));

  // The slider counts bytes: 49999 * 8 = 399992 bits. The label then shows byte 50 000, and 399992
  // / 800000 rounds to 50%.
  Child<QSlider>(form, "Position")->setValue(49999);
  EXPECT_EQ(Devices.Cassette->Position, 399992);
  EXPECT_TRUE(status_told) << "the machine's own listener is still told";
  form.Refresh();
  EXPECT_EQ(Label(form, "PositionBytes"), "50 000");
  EXPECT_EQ(Label(form, "PositionPercent"), "50%");

  // While playing, Record is disabled and Stop is enabled; Stop later also clears Paused.
  Child<QPushButton>(form, "Play")->click();
  EXPECT_EQ(Devices.Cassette->State, TTape::Playing);
  EXPECT_FALSE(Enabled(form, "Record"));
  EXPECT_TRUE(Enabled(form, "Stop"));
  Child<QPushButton>(form, "Pause")->click();
  EXPECT_TRUE(Devices.Cassette->Paused);
  Child<QPushButton>(form, "Stop")->click();
  EXPECT_EQ(Devices.Cassette->State, TTape::Stopped);
  EXPECT_FALSE(Devices.Cassette->Paused);
  Child<QPushButton>(form, "Record")->click();
  EXPECT_EQ(Devices.Cassette->State, TTape::Recording);
  EXPECT_FALSE(Enabled(form, "Play"));
  Child<QPushButton>(form, "Stop")->click();
  // Winding goes to the last bit, 799999 of 800000, which reads as 100% and disables the button.
  Child<QPushButton>(form, "WindToEnd")->click();
  EXPECT_EQ(Devices.Cassette->Position, 799999);
  EXPECT_FALSE(Enabled(form, "WindToEnd"));
  EXPECT_EQ(Label(form, "PositionPercent"), "100%");

  // Saving in both forms and loading the WAVE back gives the same bits.
  std::string out_t3 = PathOf("out.t3"), out_wav = PathOf("out.wav");
  Dialogs.Files = {out_t3, out_wav};
  Dialogs.FilterChoices = {1, 2};
  // Each SaveFile takes the next queued file and filter: out.t3 as T3 first, then out.wav as WAVE.
  form.SaveFile();
  form.SaveFile();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  // Only the T3 copy is compared byte for byte; the WAVE is checked by clearing, loading it back
  // and comparing all 800000 bits.
  EXPECT_EQ(ReadWholeFile(out_t3), ReadWholeFile(t3));
  Child<QPushButton>(form, "Clear")->click();
  EXPECT_EQ(Label(form, "SizeBytes"), "");
  Dialogs.Files = {out_wav};
  Dialogs.FilterChoices = {2};
  form.LoadFile();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Devices.Cassette->Length, 800000);
  EXPECT_EQ(Devices.Cassette->Cassette(), bits);

  form.Disconnect();
  status_told = false;
  Devices.Cassette->WindToEnd();
  EXPECT_TRUE(status_told) << "disconnecting gives the listener back";
}

// A malformed load must report one error and leave the cassette that was already in place, both in
// the device and in the label.
TEST_F(DeviceFormsTest, MalformedTapeFileIsReportedAndKeepsTheCassette) {
  TTapeRecorderForm form;
  form.Connect(Devices);
  // A known 16-bit cassette is loaded first so the test can see it survive.
  Devices.Cassette->LoadBits({0xF0, 0x0F}, 16);
  std::string bad = PathOf("bad.wav");
  // A 20-byte file that opens like a WAVE but cannot be read as one.
  WriteFile(bad, {'R', 'I', 'F', 'F', 200, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 255, 255, 255, 127});
  Dialogs.Files = {bad};
  Dialogs.FilterChoices = {2};
  form.LoadFile();
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Devices.Cassette->Length, 16);
  EXPECT_EQ(Label(form, "SizeBits"), "16");
}

TEST_F(DeviceFormsTest, DiskDriveLoadsOnlyImagesOfAKnownSize) {
  TWD1793Form form;
  form.Connect(Devices);
  EXPECT_FALSE(Enabled(form, "Eject1"));
  std::string image = PathOf("disk.img");
  // 655360 = 256 bytes * 16 sectors * 80 tracks * 2 sides, the one size the test machine maps to a
  // geometry.
  WriteFile(image, std::vector<uint8_t>(655360, 0xE5));
  Dialogs.Files = {image};
  // Load1 fills drive index 1, and the Name0 check below shows that drive 0 stays empty.
  Child<QPushButton>(form, "Load1")->click();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  TVGDisk& disk = Devices.Fdc->Disk(1);
  ASSERT_TRUE(disk.HasBytes());
  EXPECT_EQ(disk.SectorsPerTrack, 16);
  EXPECT_EQ(disk.SidesPerDisk, 2);
  EXPECT_EQ(Label(form, "Name1"), "disk.img");
  // The folder label ends with a slash after the folder path.
  EXPECT_EQ(Label(form, "Folder1"), Folder.string() + "/");
  EXPECT_EQ(Label(form, "Name0"), "") << "drive A stays empty";
  EXPECT_TRUE(Enabled(form, "Eject1"));

  auto* protect = Child<QCheckBox>(form, "WriteProtected1");
  EXPECT_EQ(protect->isChecked(), disk.WriteProtected);
  // Toggling the box writes through to the disk, so after the toggle the box and the disk's flag
  // still agree.
  protect->setChecked(!disk.WriteProtected);
  EXPECT_EQ(protect->isChecked(), disk.WriteProtected);

  std::string odd = PathOf("odd.img");
  WriteFile(odd, std::vector<uint8_t>(1000, 0));
  Dialogs.Files = {odd};
  // 1000 bytes matches no geometry, so the load is refused with one error and drive 0 keeps no
  // bytes.
  form.LoadDisk(0);
  ASSERT_EQ(Errors.size(), 1u) << "an image of unknown size is refused";
  EXPECT_FALSE(Devices.Fdc->Disk(0).HasBytes());

  Child<QPushButton>(form, "Eject1")->click();
  EXPECT_FALSE(disk.HasBytes());
  EXPECT_EQ(Label(form, "Name1"), "");
}

TEST_F(DeviceFormsTest, EjectingADiskWhoseChangesCannotBeWrittenSaysWhyAndKeepsTheDisk) {
  TWD1793Form form;
  form.Connect(Devices);
  std::filesystem::create_directories(Folder / "gone");
  std::string image = (Folder / "gone" / "disk.img").string();
  WriteFile(image, std::vector<uint8_t>(655360, 0xE5));
  Dialogs.Files = {image};
  form.LoadDisk(0);
  TVGDisk& disk = Devices.Fdc->Disk(0);
  ASSERT_TRUE(disk.HasBytes());
  // A changed byte gives the eject something to write back.
  disk.SetByte(100, 0x42, false);  // the machine wrote to the disk
  // Its folder vanished (a removed stick, a read-only mount): the write-back fails, also for root.
  std::filesystem::remove_all(Folder / "gone");
  // The failed write-back must produce one error naming the image path and keep the changed disk
  // loaded and ejectable.
  Child<QPushButton>(form, "Eject0")->click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors.front().find(image), std::string::npos) << Errors.front();
  EXPECT_TRUE(disk.HasBytes()) << "the changed disk stays in the drive";
  EXPECT_EQ(disk.ByteAt(100), 0x42);
  EXPECT_TRUE(Enabled(form, "Eject0"));
  // The window goes on.
  std::string other = PathOf("other.img");
  WriteFile(other, std::vector<uint8_t>(655360, 0));
  Dialogs.Files = {other};
  // After the failure the form still loads into the other drive.
  form.LoadDisk(1);
  EXPECT_TRUE(Devices.Fdc->Disk(1).HasBytes());
}
