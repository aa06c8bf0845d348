// The real program under a virtual X server with SDL's dummy audio driver:
// its window shows what the headless runner renders, it keeps the sound
// clock's pace, accelerates, opens a document named on the command line,
// recovers from a broken automatic document and writes its files at exit.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <numeric>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/folders.h"
#include "framework/settings_tree.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "tests/support/test_paths.h"
#include "tests_host/host_test_support.h"
#include "tests_host/spectrum_screen.h"

#include <csignal>
#include <thread>

namespace {
const QString Varnix = VARNIX_BUILD_DIR "/varnix";
const QString VarnixRun = VARNIX_BUILD_DIR "/varnix-run";

class EndToEnd : public ::testing::Test {
 protected:
  // A data folder whose catalogue holds only the test computer, so the
  // start-up choice does not depend on which other machines are built.
  void SetUp() override {
    ASSERT_TRUE(Home.isValid());
    QDir data(Home.path());
    ASSERT_TRUE(data.mkpath("data/Machines"));
    ASSERT_TRUE(QFile::link(VARNIX_BUILD_DIR "/data/Languages", Home.filePath("data/Languages")));
    ASSERT_TRUE(QFile::link(VARNIX_BUILD_DIR "/data/Machines/Test", Home.filePath("data/Machines/Test")));
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNIX_HOME", Home.path());
    env.insert("VARNIX_DATA", Home.filePath("data"));
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", Home.path());
    env.insert("ASAN_OPTIONS", "detect_leaks=0");  // the toolkit keeps caches until exit
    return env;
  }

  // Runs the desktop program under xvfb-run; returns its standard output.
  QString RunVarnix(const QStringList& arguments, int timeout_ms = 60000,
                    const QString& audio_driver = "dummy") {
    QProcessEnvironment env = Environment();
    env.insert("SDL_AUDIODRIVER", audio_driver);
    return RunVarnixIn(env, arguments, timeout_ms);
  }

  QString RunVarnixIn(const QProcessEnvironment& env, const QStringList& arguments, int timeout_ms = 60000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start("xvfb-run", QStringList{"-a", "-s", "-screen 0 1024x768x24", Varnix} + arguments);
    EXPECT_TRUE(process.waitForFinished(timeout_ms)) << "varnix did not end";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  int RunRunner(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(VarnixRun, arguments);
    process.waitForFinished(60000);
    return process.exitCode();
  }

  QString LogText() const {
    QFile log(Home.filePath("Debug.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }

  static std::vector<int> FramesPerSecond(const QString& output) {
    std::vector<int> values;
    QRegularExpression line("^FPS: +(\\d+);", QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(output); it.hasNext();) values.push_back(it.next().captured(1).toInt());
    return values;
  }

  QTemporaryDir Home;
};
}  // namespace

TEST_F(EndToEnd, WindowShowsThePictureTheRunnerRenders) {
  QString reference = Home.filePath("reference.png"), shot = Home.filePath("window.png");
  ASSERT_EQ(RunRunner({"--machine", "TTestComputer", "--frames", "50", "--screenshot", reference}), 0);
  QString output = RunVarnix({"--automatic", "--screenshot-window", shot, "--screenshot-frames", "50",
                              "--exit-after-frames", "55"});
  QRegularExpressionMatch m = QRegularExpression("Screenshot: \\S+ (\\d+) (\\d+) (\\d+) (\\d+)").match(output);
  ASSERT_TRUE(m.hasMatch()) << output.toStdString();
  int left = m.captured(1).toInt(), top = m.captured(2).toInt();
  int width = m.captured(3).toInt(), height = m.captured(4).toInt();
  QImage expected(reference), window(shot);
  ASSERT_FALSE(expected.isNull());
  ASSERT_FALSE(window.isNull());
  ASSERT_EQ(expected.size(), QSize(96, 64));
  ASSERT_GE(width, 96);
  ASSERT_GE(height, 64);
  // Sample the middle of every picture pixel's scaled cell in the window.
  int mismatches = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      int wx = left + (2 * x + 1) * width / (2 * expected.width());
      int wy = top + (2 * y + 1) * height / (2 * expected.height());
      if ((window.pixel(wx, wy) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(EndToEnd, SoundClockGivesFiftyFramesPerSecond) {
  // Long enough that the ring (a few frames) is small beside the frames counted.
  QString output = RunVarnix({"--automatic", "--speed-log", "--exit-after-seconds", "16"});
  std::vector<int> fps = FramesPerSecond(output);
  std::vector<double> clock;
  QRegularExpression line("^Sound clock: ([0-9.]+)", QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(output); it.hasNext();) clock.push_back(it.next().captured(1).toDouble());
  ASSERT_GE(fps.size(), 7u) << output.toStdString();
  ASSERT_EQ(clock.size() + 1, fps.size()) << output.toStdString();
  // Start-up and the ring filling take the first seconds.
  double shown = std::accumulate(fps.begin() + 3, fps.end(), 0.0) / double(fps.size() - 3);
  double device = std::accumulate(clock.begin() + 2, clock.end(), 0.0) / double(clock.size() - 2);
  RecordProperty("MeanFramesPerSecond", std::to_string(shown));
  RecordProperty("SoundClock", std::to_string(device));
  // The status bar follows the device's pace; SDL's dummy device keeps
  // 11 025 Hz (49.89 frames) only roughly on a busy host.
  // SDL's dummy device sleeps between callbacks; on a loaded host its clock
  // falls behind 11 025 Hz by several per cent, so only gross errors count.
  EXPECT_NEAR(device, 11025.0 / 221.0, 5.0) << output.toStdString();
  QRegularExpressionMatch dry = QRegularExpression("Sound underruns: (\\d+)").match(output);
  ASSERT_TRUE(dry.hasMatch()) << output.toStdString();
  if (dry.captured(1).toInt() <= 2)  // the start may run dry once or twice
    EXPECT_NEAR(shown, device, 0.5) << output.toStdString();
  else  // a host too busy to keep the ring filled loses the time of the gaps
    EXPECT_LT(shown, device + 0.5) << output.toStdString();
}

TEST_F(EndToEnd, WithoutAudioTheTimerPacesTheMachine) {
  QString output = RunVarnix({"--automatic", "--speed-log", "--exit-after-seconds", "7"}, 60000, "no-such-driver");
  EXPECT_TRUE(LogText().contains("WARNING: SounderError: ")) << LogText().toStdString();
  EXPECT_TRUE(LogText().contains("TMessageForm.Execute"));  // the error was shown
  std::vector<int> fps = FramesPerSecond(output);
  ASSERT_GE(fps.size(), 4u) << output.toStdString();
  double mean = std::accumulate(fps.begin() + 1, fps.end(), 0.0) / double(fps.size() - 1);
  RecordProperty("MeanFramesPerSecond", std::to_string(mean));
  EXPECT_NEAR(mean, 50.0, 1.0) << output.toStdString();
}

TEST_F(EndToEnd, AccelerationRunsMoreThanFiveTimesFaster) {
  QString output = RunVarnix({"--automatic", "--speed-log", "--accelerate", "--exit-after-seconds", "4"});
  std::vector<int> fps = FramesPerSecond(output);
  ASSERT_GE(fps.size(), 2u) << output.toStdString();
  RecordProperty("AcceleratedFramesPerSecond", std::to_string(fps.back()));
  EXPECT_GT(fps.back(), 250);
}

TEST_F(EndToEnd, OpensTheDocumentNamedOnTheCommandLine) {
  QString document = Home.filePath("state.vx");
  ASSERT_EQ(RunRunner({"--machine", "TTestComputer", "--frames", "10", "--save-state", document}), 0);
  RunVarnix({"--automatic", "--exit-after-frames", "10", document});
  EXPECT_FALSE(LogText().contains("TMachinesForm.Execute"));  // no need to ask
  TQrBinaryGroupFiler settings(Home.filePath("Varnix.config").toStdString(), false);
  settings.Reader().BeginGroup("Common");
  settings.Reader().BeginGroup("RecentFiles");
  EXPECT_EQ(settings.Reader().ReadString("1", ""), document.toStdString());
}

TEST_F(EndToEnd, BrokenAutomaticDocumentIsDeletedAndTheSelectionWindowAppears) {
  QFile broken(Home.filePath("Varnix.autosave"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("this is not a machine state");
  broken.close();
  RunVarnix({"--automatic", "--exit-after-frames", "10"});
  QString log = LogText();
  EXPECT_TRUE(log.contains("Broken automatic document deleted")) << log.toStdString();
  EXPECT_TRUE(log.contains("TMachinesForm.Execute")) << log.toStdString();
  // Exit wrote a new automatic document and the settings file.
  EXPECT_EQ(RunRunner({"--load-state", Home.filePath("Varnix.autosave"), "--frames", "1"}), 0);
  TQrBinaryGroupFiler settings(Home.filePath("Varnix.config").toStdString(), false);
  settings.Reader().BeginGroup("Common");
  EXPECT_EQ(settings.Reader().ReadString("Machine", ""), "Test/TestComputer.cfg");
}

TEST_F(EndToEnd, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    QProcess process;
    QProcessEnvironment env = Environment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.start(Varnix, {option});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(output.startsWith(QString(option) == "--help" ? "usage: varnix" : "varnix ")) << output.toStdString();
  }
}

// Tried as a new user would: nothing in the home folder, no firmware but the
// free ROM of the system's package, a snapshot named on the command line.
TEST_F(EndToEnd, NewUserOpensAHelloWorldSnapshotOnAnEmptyHome) {
  const QString snapshot = Home.filePath("HelloWorld.z80");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(TestDataFile("programs/zx/HelloWorld.z80")), snapshot));
  QProcessEnvironment env = Environment();
  env.insert("VARNIX_DATA", VARNIX_BUILD_DIR "/data");  // every machine the program has
  env.remove("VARNIX_ROM_PATH");
  env.remove("VARNIX_TEST_MACHINES");
  RunVarnixIn(env, {"--automatic", "--exit-after-frames", "150", snapshot});
  QString log = LogText();
  EXPECT_FALSE(log.contains("TMachinesForm.Execute")) << "the snapshot names its machine: " << log.toStdString();
  EXPECT_FALSE(log.contains("TMessageForm.Execute")) << "no error was shown: " << log.toStdString();
  TQrBinaryGroupFiler settings(Home.filePath("Varnix.config").toStdString(), false);
  settings.Reader().BeginGroup("Common");
  EXPECT_EQ(settings.Reader().ReadString("Machine", ""), "ZX/Spectrum48OpenSE.cfg") << "the 48K whose ROM is there";
  // The state the program left shows what the snapshot printed.
  TQuietHost host;
  TEmulator emulator(host, nullptr);
  ASSERT_TRUE(emulator.OpenDocument(Home.filePath("Varnix.autosave").toStdString(), 0)) << host.Messages.size();
  auto* spectrum = dynamic_cast<TZXSpectrum48*>(emulator.Document.Machine());
  ASSERT_NE(spectrum, nullptr);
  const std::vector<std::string> lines = SpectrumScreenLines(*spectrum);
  std::string screen;
  for (const std::string& line : lines) screen += line + "\n";
  EXPECT_TRUE(SpectrumScreenShows(*spectrum, "Hello, World!")) << screen;
}

TEST_F(EndToEnd, TermSignalSavesTheAutomaticDocumentAndTheSettings) {
  const QString pid_file = Home.filePath("varnix.pid");
  QProcess process;
  process.setProcessEnvironment(Environment());
  // The shell tells the program's own process number, which the signal goes to.
  process.start("xvfb-run", QStringList{"-a", "-s", "-screen 0 1024x768x24", "sh", "-c",
                                        "\"$0\" \"$@\" & echo $! > " + pid_file + "; wait", Varnix, "--automatic"});
  int pid = 0;
  for (int i = 0; i < 600 && !LogText().contains("Enter: TMainForm.CreateMachine"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  QFile file(pid_file);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << LogText().toStdString();
  pid = file.readAll().trimmed().toInt();
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the machine runs
  EXPECT_FALSE(QFile::exists(Home.filePath("Varnix.autosave")));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_TRUE(LogText().contains("Signal 15 received")) << LogText().toStdString();
  EXPECT_EQ(RunRunner({"--load-state", Home.filePath("Varnix.autosave"), "--frames", "1"}), 0);
  TQrBinaryGroupFiler settings(Home.filePath("Varnix.config").toStdString(), false);
  settings.Reader().BeginGroup("Common");
  EXPECT_EQ(settings.Reader().ReadString("Machine", ""), "Test/TestComputer.cfg");
}
