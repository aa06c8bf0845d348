/*
 * Tests the video and audio capture forms against the test machine, through their widgets and the
 * dialog answers queued in Dialogs. Video sizes are clamped and shown as they are used. The frame
 * period is limited by the frame rate. Single pictures are written into a chosen folder. A capture
 * file moves through new, start, stop and close, and a write failure is reported once. For audio,
 * recording shows time and size, and disconnecting completes the WAVE file. The Buttons helper
 * turns the enabled state of the four file buttons into a string of '1' and '0'.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "emulator/frame_driver.h"
#include "host_tools/audio_capture_form.h"
#include "host_tools/video_capture_form.h"
#include "output/capture.h"
#include "output/draw_device.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"
#include "tests_tools/tool_test_support.h"

namespace fs = std::filesystem;

class CaptureFormsTest : public ToolWindowTest {
 protected:
  template <class T>
  T* Child(QWidget& form, const char* name) {
    // A missing widget is reported by name, but the null pointer is still returned to the caller.
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void Type(QWidget& form, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(form, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  std::string Text(QWidget& form, const char* name) {
    // Fields may be line edits or labels; a line edit is tried first.
    if (auto* edit = form.findChild<QLineEdit*>(name)) return edit->text().toStdString();
    return Child<QLabel>(form, name)->text().toStdString();
  }
  bool Enabled(QWidget& form, const char* name) { return Child<QWidget>(form, name)->isEnabled(); }
  // The buttons a state allows, in the order new, start/record, stop, close.
  std::string Buttons(QWidget& form, const char* start) {
    std::string s;
    // The audio form pairs "Record" with "Stop", while the video form uses "StopCapture". For
    // example, "0101" means that only start and close are enabled.
    for (const char* name : {"NewFile", start, start == std::string("Record") ? "Stop" : "StopCapture", "CloseFile"})
      s += Enabled(form, name) ? '1' : '0';
    return s;
  }
};

TEST_F(CaptureFormsTest, VideoSizesAreClampedAndShownAsUsed) {
  TVideoCaptureForm form;
  form.Connect(*Machine);
  // By default the width is 96 pixels at 100 percent. At 200 percent that gives 2 × 96 = 192 by 2
  // × 64 = 128.
  EXPECT_EQ(Text(form, "PixelWidth"), "96");
  EXPECT_EQ(Text(form, "PercentHeight"), "100");
  EXPECT_FALSE(Enabled(form, "PercentWidth"));
  Child<QRadioButton>(form, "SizeMode2")->click();
  EXPECT_TRUE(Enabled(form, "PercentWidth"));
  EXPECT_FALSE(Enabled(form, "PixelWidth"));
  Type(form, "PercentWidth", "200");
  Type(form, "PercentHeight", "200");
  EXPECT_EQ(Text(form, "PixelWidth"), "192");
  EXPECT_EQ(Text(form, "PixelHeight"), "128");
  struct {
    const char* Field;
    const char* Typed;
    const char* Shown;
  } cases[] = {{"PercentWidth", "100000", "1000"}, {"PercentWidth", "0", "1"},     {"PercentWidth", "-7", "1"},
               {"PercentWidth", "50", "50"},       {"PercentWidth", "half", "50"}, {"PercentWidth", "", "50"}};
  for (auto& c : cases) {
    Type(form, c.Field, c.Typed);
    EXPECT_EQ(Text(form, c.Field), c.Shown) << c.Typed;
  }
  // 50 percent of 96 is 48.
  EXPECT_EQ(Text(form, "PixelWidth"), "48");
  Child<QRadioButton>(form, "SizeMode1")->click();
  Type(form, "PixelWidth", "99999");
  // The pixel width is clamped at 16384, both on screen and in the capture that is used.
  EXPECT_EQ(Text(form, "PixelWidth"), "16384");
  EXPECT_EQ(form.Capture().PixelWidth(), 16384);
  Type(form, "PixelHeight", "0");
  // A height of 0 is raised to 1, and the percent field follows.
  EXPECT_EQ(form.Capture().PixelHeight(), 1);
  EXPECT_EQ(Text(form, "PercentHeight"), "1");
}

TEST_F(CaptureFormsTest, PeriodStaysBelowTheFrameRate) {
  TVideoCaptureForm form;
  form.Connect(*Machine);
  auto* period = Child<QSpinBox>(form, "Period");
  // The period has to stay below the frame rate, so the maximum is 49. With period 2 the shown
  // rate is 16.67 frames per second, which is 50 / (2 + 1).
  EXPECT_EQ(period->maximum(), 49);
  period->setValue(2);
  EXPECT_EQ(form.Capture().Period(), 2);
  EXPECT_EQ(Text(form, "RateText"), "SVideoCaptureFramesPerSecond16.6666666666667");
}

TEST_F(CaptureFormsTest, SinglePicturesAndAnEmptyPictureIsShownAsSkipped) {
  TVideoCaptureForm form;
  form.Connect(*Machine);
  // One complete frame is run first, so that there is a picture to save.
  Machine->RunFrame(Machine->FrameTacts());
  Machine->EndFrame();
  Dialogs.Files = {PathOf("shots")};
  Child<QPushButton>(form, "SelectFolder")->click();
  EXPECT_EQ(Text(form, "Folder"), PathOf("shots"));
  Child<QPushButton>(form, "SingleCapture")->click();
  // Pictures are numbered with eight digits, starting at 00000000.
  EXPECT_TRUE(fs::exists(Folder / "shots" / "00000000.bmp"));
  EXPECT_NE(Text(form, "PictureText").find("00000000.bmp"), std::string::npos);

  // An empty viewport writes no file and raises no error; the text reports that there was nothing
  // to capture.
  Machine->Display()->UseViewport = true;  // a viewport of no pixels
  Child<QPushButton>(form, "SingleCapture")->click();
  EXPECT_FALSE(fs::exists(Folder / "shots" / "00000001.bmp"));
  EXPECT_EQ(Text(form, "PictureText"), "SVideoCapturePictures1\nSVideoCaptureNothingToCapture");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(CaptureFormsTest, VideoFileLifecycleAndItsButtons) {
  TVideoCaptureForm form;
  form.Connect(*Machine);
  // The driver's clock always returns 0, and acceleration is on. Once the tool host has the
  // driver, each IdleFrame call advances a frame that the form can see.
  TFrameDriver driver([] { return uint64_t(0); });
  driver.Bind(Machine, nullptr, nullptr);
  driver.SetAcceleration(true);
  ToolHost().SetDriver(&driver);
  Machine->SetActive(true);
  EXPECT_EQ(Buttons(form, "StartCapture"), "1000");
  // nullopt stands for a cancelled file dialog, so the buttons stay at "1000".
  Dialogs.Files = {std::nullopt};  // cancelled
  form.NewFile();
  EXPECT_EQ(Buttons(form, "StartCapture"), "1000");

  // The folder does not exist, so creating the file fails. Exactly one error is reported, and the
  // form stays in its no-file state.
  Dialogs.Files = {PathOf("missing/folder/video.mkv")};
  form.NewFile();
  ASSERT_EQ(Errors.size(), 1u) << "a file that cannot be created is reported";
  EXPECT_EQ(Buttons(form, "StartCapture"), "1000");

  std::string video = PathOf("video.mkv");
  Dialogs.Files = {video};
  form.NewFile();
  // While a file is open, new and stop are disabled and the period can no longer be changed.
  EXPECT_EQ(Buttons(form, "StartCapture"), "0101");
  EXPECT_FALSE(Enabled(form, "Period"));
  Child<QPushButton>(form, "StartCapture")->click();
  EXPECT_EQ(Buttons(form, "StartCapture"), "0010");
  for (int i = 0; i < 60; ++i) driver.IdleFrame();
  // 60 idle frames while capturing give the progress text "60 : 1".
  EXPECT_EQ(Text(form, "ProgressText"), "60 : 1");
  Child<QPushButton>(form, "StopCapture")->click();
  driver.IdleFrame();
  // After stopping, an extra frame leaves the frame index at 60.
  EXPECT_EQ(form.Capture().File().FrameIndex(), 60) << "no frames while stopped";
  Child<QPushButton>(form, "CloseFile")->click();
  EXPECT_EQ(Buttons(form, "StartCapture"), "1000");
  EXPECT_GT(fs::file_size(video), 1000u);
  EXPECT_EQ(Errors.size(), 1u);
}

// A file that stops growing (here: the process's file-size limit) fails a
// frame: capturing stops and the failure is reported once, not every frame.
TEST_F(CaptureFormsTest, FailedFrameStopsCapturingAndIsReportedOnce) {
  TVideoCaptureForm form;
  form.Connect(*Machine);
  Dialogs.Files = {PathOf("small.mkv")};
  form.NewFile();
  form.StartCapture();
  ASSERT_TRUE(form.Capture().IsCapturing());
  // SIGXFSZ is ignored, so a write past the file-size limit fails instead of killing the test
  // process. The limit of 16 KiB is set below.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 16 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  // The loop stops once a failed frame has ended capturing, and it runs at most 400 frames.
  for (int i = 0; i < 400 && form.Capture().IsCapturing(); ++i) {
    Machine->RunFrame(Machine->FrameTacts());
    Machine->EndFrame();
    ToolHost().FrameDone(false);
  }
  // 50 more frames with no new error show that the failure is reported only once.
  for (int i = 0; i < 50; ++i) ToolHost().FrameDone(false);
  // The limit and the handler are restored before any assertion, so a failed check does not leave
  // them in place.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(form.Capture().IsCapturing());
  EXPECT_EQ(Buttons(form, "StartCapture"), "0101") << "the file stays open";
  EXPECT_TRUE(Errors.empty()) << "the message waits for the end of the frame step";
  // The error message is queued, and processing events delivers it.
  QApplication::processEvents();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Add Frame Error");
  form.CloseFile();
}

TEST_F(CaptureFormsTest, AudioRecordingShowsTimeAndSize) {
  TWaveSounder sounder(Machine);
  sounder.SetFrequency(44100);
  TAudioCaptureForm form;
  form.Connect(*Machine);
  EXPECT_EQ(Buttons(form, "Record"), "1000");
  std::string wave = PathOf("sound.wav");
  Dialogs.Files = {wave};
  Child<QPushButton>(form, "NewFile")->click();
  EXPECT_EQ(Buttons(form, "Record"), "0101");
  EXPECT_EQ(Text(form, "FileText"), wave);
  Child<QPushButton>(form, "Record")->click();
  EXPECT_EQ(Buttons(form, "Record"), "0010");
  for (int frame = 0; frame < 100; ++frame) {
    Machine->RunFrame(Machine->FrameTacts());
    Machine->EndFrame();
    // Sound is mixed only on even frames, and FrameDone is told whether this frame was mixed.
    bool mixed = frame % 2 == 0;
    if (mixed) Machine->Sound()->Mix(false);
    ToolHost().FrameDone(mixed);
  }
  // The shown numbers have their digits grouped with spaces.
  EXPECT_EQ(Text(form, "TimeText"), "1 000");
  EXPECT_EQ(Text(form, "SizeText"), "88 200");
  Child<QPushButton>(form, "Stop")->click();
  Child<QPushButton>(form, "CloseFile")->click();
  EXPECT_EQ(Buttons(form, "Record"), "1000");
  EXPECT_EQ(Text(form, "TimeText"), "");
  // The file size is the 88200 data bytes plus a 44-byte WAVE header.
  EXPECT_EQ(fs::file_size(wave), 88200u + 44);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(CaptureFormsTest, AudioWindowCompletesItsFileWhenDisconnected) {
  TWaveSounder sounder(Machine);
  sounder.SetFrequency(22050);
  TAudioCaptureForm form;
  form.Connect(*Machine);
  std::string wave = PathOf("cut.wav");
  Dialogs.Files = {wave};
  form.NewFile();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  form.Record();
  // Disconnecting while recording closes the file as a complete WAVE with no data, and afterwards
  // every button is disabled.
  form.Disconnect();
  EXPECT_EQ(fs::file_size(wave), 44u) << "a complete, empty WAVE file";
  EXPECT_EQ(Buttons(form, "Record"), "0000");
}
