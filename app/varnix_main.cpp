// varnix: the desktop program. Start-up order: the debug log, the settings
// file, the main window (which creates the emulator with its languages and
// catalogue), then the machine choice once the window is shown.
#include <QDateTime>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/debug_log.h"
#include "framework/folders.h"
#include "framework/random.h"
#include "framework/settings_tree.h"
#include "framework/text_util.h"
#include "host/interface_scale.h"
#include "host/main_form.h"
#include "host/icons.h"
#include "host_tools/error_guard.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/tool_host.h"

namespace {
// Printed both for --help and after any argument error.
const char* UsageText =
    "usage: varnix [options] [FILE]\n"
    "  FILE                          a document or program file to open at start\n"
    "options for automated runs:\n"
    "  --screenshot-window FILE.png  grab the window after --screenshot-frames frames (default 100)\n"
    "  --screenshot-frames N\n"
    "  --exit-after-frames N         close the window after N frames\n"
    "  --exit-after-seconds S        close the window after S seconds\n"
    "  --speed-log                   print the speed line every second\n"
    "  --accelerate                  start with acceleration on\n"
    "  --automatic                   windows answer themselves with their default\n"
    "  --help, --version             print this text or the version, and end\n";

// "--help" and "--version" are answered before the toolkit starts, so they
// need no display. Returns the exit code, or -1 to go on.
int AnswerWithoutDisplay(int argc, char** argv) {
  // Scans every argument, so "--help" is found even after other options. The first --help, -h or
  // --version wins.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(UsageText, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("varnix %s\n", VARNIX_VERSION);
      return 0;
    }
  }
  return -1;
}

// Returns false when help is asked for, and throws std::invalid_argument on a missing value, a
// negative or non-numeric number, or an unknown option. A lone "-" is taken as a file, and a later
// file replaces an earlier one.
bool ParseArguments(const std::vector<std::string>& args, TMainFormOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The pre-increment takes the next argument, so the loop skips over it.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    auto number = [&]() {
      std::string text = value();
      auto n = ParseInt64(text);
      if (!n || *n < 0) throw std::invalid_argument(a + " needs a number, not \"" + text + "\"");
      return *n;
    };
    if (a == "--help" || a == "-h") return false;
    if (a == "--screenshot-window") {
      o.ScreenshotFile = value();
      // A negative frame count means none was set yet. A --screenshot-frames given earlier is
      // therefore kept, and one given later overrides the default of 100.
      if (o.ScreenshotFrames < 0) o.ScreenshotFrames = 100;
    } else if (a == "--screenshot-frames") o.ScreenshotFrames = number();
    else if (a == "--exit-after-frames") o.ExitAfterFrames = number();
    else if (a == "--exit-after-seconds") o.ExitAfterSeconds = double(number());
    else if (a == "--speed-log") o.SpeedLog = true;
    else if (a == "--accelerate") o.Accelerate = true;
    else if (a == "--automatic") o.Automatic = true;
    else if (!a.empty() && a[0] == '-' && a.size() > 1) throw std::invalid_argument("unknown option \"" + a + "\"");
    else o.CommandLineFile = a;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // -1 means go on, and any code of 0 or more ends the program here.
  if (int code = AnswerWithoutDisplay(argc, argv); code >= 0) return code;
  // Qt takes its scale factor when the application object is made.
  PrepareInterfaceScale(ReadInterfaceScale(Folders().SettingsFile()));
  TGuardedApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // number texts always use "."
  QApplication::setApplicationName("Varnix");
  QApplication::setDesktopFileName("varnix");
  QApplication::setWindowIcon(ApplicationIcon());  // every window shows it

  TMainFormOptions options;
  try {
    std::vector<std::string> args;
    // mid(1) drops the program name.
    for (const QString& a : QApplication::arguments().mid(1)) args.push_back(a.toStdString());
    if (!ParseArguments(args, options)) {
      std::fputs(UsageText, stdout);
      return 0;
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "varnix: %s\n%s", e.what(), UsageText);
    return 2;
  }

  // The home folders are created before the log starts, so the log file's folder exists.
  Folders().CreateHomeFolders();
  Log().Start(Folders().LogFile());
  // A fatal message goes both to stderr and to a message box.
  Log().SetFatalHandler([](const std::string& message) {
    std::fprintf(stderr, "varnix: %s\n", message.c_str());
    QMessageBox::critical(nullptr, "Error",
                          QString::fromStdString(message + "\n\nProgram will be terminated\n"
                                                 "Please send Debug.log file to developers"));
  });
  int code = 0;
  {
    TLogScope init("Initialization");
    // The random seed comes from the current time in milliseconds, so each session differs.
    SetRandomSeed(uint64_t(QDateTime::currentMSecsSinceEpoch()));
  }
  {
    // The filer outlives the window, which with the tool host only receives a raw pointer to it.
    auto settings = std::make_unique<TQrBinaryGroupFiler>(Folders().SettingsFile());
    // The defaults 100, 100 and 10 apply when the settings file lacks these keys.
    int32_t scale_m = settings->Reader().ReadInteger("ScaleM", 100);
    int32_t scale_d = settings->Reader().ReadInteger("ScaleD", 100);
    int32_t font_size = settings->Reader().ReadInteger("FontSize", 10);
    {
      RegisterToolWindows();
      // The inner block destroys the window before the settings are written back, and after the
      // tool host has let go of its driver and settings.
      TMainForm window(settings.get(), options);
      ToolHost().SetDriver(&window.Driver());
      ToolHost().Settings = settings.get();
      ToolHost().CaptureFolder = Folders().CapturedFolder();
      window.ScaleM = scale_m;
      window.ScaleD = scale_d;
      window.FontSizeSetting = font_size;
      window.CloseOnExitSignals();
      window.show();
      // The configuration is loaded only after show(), so the machine choice comes once the window
      // is visible.
      window.LoadConfig();
      code = application.exec();
      // The values are read back after the event loop ends, since the window may have changed them
      // during the session.
      scale_m = window.ScaleM;
      scale_d = window.ScaleD;
      font_size = window.FontSizeSetting;
      // The tool host's pointers are cleared while the window still exists, because the driver
      // belongs to the window.
      ToolHost().SetDriver(nullptr);
      ToolHost().Settings = nullptr;
    }
    TLogScope finish("Finalization");
    // The writer is reset first, so the file keeps only the three values written here.
    settings->Writer().Reset();
    settings->Writer().WriteInteger("ScaleM", scale_m);
    settings->Writer().WriteInteger("ScaleD", scale_d);
    settings->Writer().WriteInteger("FontSize", font_size);
    settings.reset();  // writes Varnix.config
  }
  // The log is finished last, after the settings are saved, so the finalization scope is logged.
  Log().Finish();
  return code;
}
