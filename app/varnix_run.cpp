// varnix-run: the headless runner for tests, benchmarks and scripting.
// It builds a machine from the catalogue, opens files, types keys, runs
// frames and saves pictures, sound and states, answering every question
// of the program from its command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/bare_runner.h"
#include "app/runner_script.h"
#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/frame_driver.h"
#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/machine_registry.h"
#include "framework/random.h"
#include "framework/text_util.h"
#include "framework/virtual_keys.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/picture_file.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"

// A function-local static is built on first use. Registration objects in other files, which run
// during static initialization, therefore always find the list constructed, whatever order the
// files initialize in.
static std::vector<TBareRunner>& RunnerList() {
  static std::vector<TBareRunner> list;
  return list;
}

// Duplicates are not checked. main takes the first runner whose option matches.
void RegisterBareRunner(const TBareRunner& runner) { RunnerList().push_back(runner); }
const std::vector<TBareRunner>& BareRunners() { return RunnerList(); }

namespace {
// These are the process exit codes listed at the end of the usage text.
enum TExitCode { ExitDone = 0, ExitFatal = 1, ExitUsage = 2, ExitFile = 3, ExitTextNotSeen = 4 };

const char* UsageText =
    "usage: varnix-run [options]\n"
    "  --list-machines               list the catalogue (file, class, name)\n"
    "  --machine NAME                description file (e.g. ZX/Spectrum48.cfg) or class name\n"
    "  --monitor N                   use monitor file N of the description\n"
    "  --open FILE                   open a file by recognition\n"
    "  --disk FILE                   put a disk image into the next drive (repeatable:\n"
    "                                drive 1, drive 2, ...)\n"
    "  --importer CLASS              force an importer for --open\n"
    "  --answer load|run|cancel      answer of the program-file window (default run)\n"
    "  --load-state FILE.vx          open a document\n"
    "  --frames N                    run N frames (default 0)\n"
    "  --keys F:down:KEY,F:up:KEY    key events at frames (virtual-key names or codes)\n"
    "  --type TEXT [--type-at F]     type text as key presses from frame F (default 50)\n"
    "  --print-screen                print the screen as text after the frames\n"
    "  --print-screen-at F           print the screen as text after frame F, under a line\n"
    "                                \"--- frame F ---\" (repeatable; runs at least F frames)\n"
    "  --until-text TEXT             with --frames N: stop once TEXT shows on the screen,\n"
    "                                or fail with code 4 when N frames pass without it\n"
    "  --screenshot FILE.png|.bmp    save the picture after the frames\n"
    "  --wav FILE.wav                record the sound of the frames\n"
    "  --save-state FILE.vx [--text] save the machine as a document\n"
    "  --export FILE --exporter CLASS  save with an exporter\n"
    "  --bench                       run unpaced and report the speed\n"
    "  --home DIR  --data DIR  --rom-path DIRS  --seed N\n"
    "exit codes: 0 done, 1 fatal, 2 usage, 3 file not opened or not recognised,\n"
    "            4 the --until-text text did not appear\n";

// Answers every question without a user. Confirm always says yes, the program-file window gets the
// --answer value, and IsKeyDown reads the Held set that PressKey keeps up to date.
class TRunnerHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override {
    // A language identifier is named after its text; a composed text stands alone.
    std::string shown = Translate(text);
    // For example, an identifier whose translation differs is shown as the translation followed by
    // the identifier in parentheses.
    if (shown != text) shown += " (" + text + ")";
    std::fprintf(stderr, "%s: %s\n", Translate(caption).c_str(), shown.c_str());
    // The untranslated text is kept.
    LastMessage = text;
  }
  bool Confirm(const std::string& caption, const std::string& text, bool& ask_again) override { return true; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {
    for (auto& line : window.Items())
      for (auto& value : line.Values) std::fprintf(stderr, "  %s: %s\n", Translate(line.Label).c_str(), value.c_str());
    window.Answer = Answer;
  }
  bool IsKeyDown(uint16_t key) override { return Held.count(key) != 0; }

  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
  std::set<uint16_t> Held;
  std::string LastMessage;
};

// An empty string means the option was not given, and Monitor -1 means no monitor choice.
// FramesGiven tells an explicit "--frames 0" apart from the default.
struct TOptions {
  std::string Machine, Open, Importer, LoadState, Screenshot, Wav, SaveState, Export, Exporter;
  std::string Home, Data, RomPath, Keys, Type;
  int64_t Frames = 0, TypeAt = 50;
  int Monitor = -1;
  bool Text = false, Bench = false, ListMachines = false, PrintScreen = false, FramesGiven = false;
  std::set<int64_t> PrintScreenAt;
  std::vector<std::string> Disks;
  std::optional<std::string> UntilText;
  std::optional<uint64_t> Seed;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
};

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct TFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Zero is accepted, and only missing, non-numeric or negative values are refused.
int64_t NumberArgument(const std::string& option, const std::string& value) {
  auto n = ParseInt64(value);
  if (!n || *n < 0) throw TUsageError(option + " needs a number, not \"" + value + "\"");
  return *n;
}

// A repeated option overwrites the earlier one, except --disk and --print-screen-at, which
// accumulate. Checks that involve two options run after the loop, so their order on the line does
// not matter.
TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw TUsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--list-machines") o.ListMachines = true;
    else if (a == "--machine") o.Machine = value();
    else if (a == "--monitor") o.Monitor = int(NumberArgument(a, value()));
    else if (a == "--open") o.Open = value();
    else if (a == "--importer") o.Importer = value();
    else if (a == "--disk") o.Disks.push_back(value());
    else if (a == "--answer") {
      // The answer is matched after lowercasing, so "RUN" works too.
      std::string v = LowerCase(value());
      if (v == "load") o.Answer = TSpecialOpenFile::TAnswer::Load;
      else if (v == "run") o.Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
      else if (v == "cancel") o.Answer = TSpecialOpenFile::TAnswer::None;
      else throw TUsageError("--answer takes load, run or cancel");
    } else if (a == "--load-state") o.LoadState = value();
    else if (a == "--frames") {
      o.Frames = NumberArgument(a, value());
      o.FramesGiven = true;
    } else if (a == "--print-screen") o.PrintScreen = true;
    else if (a == "--print-screen-at") o.PrintScreenAt.insert(NumberArgument(a, value()));
    else if (a == "--until-text") o.UntilText = value();
    else if (a == "--keys") o.Keys = value();
    else if (a == "--type") o.Type = value();
    else if (a == "--type-at") o.TypeAt = NumberArgument(a, value());
    else if (a == "--screenshot") o.Screenshot = value();
    else if (a == "--wav") o.Wav = value();
    else if (a == "--save-state") o.SaveState = value();
    else if (a == "--text") o.Text = true;
    else if (a == "--export") o.Export = value();
    else if (a == "--exporter") o.Exporter = value();
    else if (a == "--bench") o.Bench = true;
    else if (a == "--home") o.Home = value();
    else if (a == "--data") o.Data = value();
    else if (a == "--rom-path") o.RomPath = value();
    else if (a == "--seed") o.Seed = uint64_t(NumberArgument(a, value()));
    else throw TUsageError("unknown option \"" + a + "\"");
  }
  if (!o.Export.empty() && o.Exporter.empty()) throw TUsageError("--export needs --exporter");
  if (o.UntilText && o.UntilText->empty()) throw TUsageError("--until-text needs a text");
  // --frames is the upper bound on how long to wait for the text, so --until-text without it is
  // refused even though Frames has a default.
  if (o.UntilText && !o.FramesGiven) throw TUsageError("--until-text needs --frames N, the frames to wait at most");
  return o;
}

// Tries four lookups in turn: the name as the first IndexOf key, then with ".cfg" added, then the
// name as the second key, and then each entry's file name part compared through SameText with and
// without ".cfg". The first hit wins, and -1 means no match.
int FindMachine(const TMachineInfoList& catalogue, const std::string& name) {
  int index = catalogue.IndexOf(name, "");
  if (index < 0) index = catalogue.IndexOf(name + ".cfg", "");
  if (index < 0) index = catalogue.IndexOf("", name);
  for (int i = 0; index < 0 && i < catalogue.Count(); ++i)
    if (SameText(ExtractFileName(catalogue.Items(i).FileName), name) ||
        SameText(ExtractFileName(catalogue.Items(i).FileName), name + ".cfg"))
      index = i;
  return index;
}

// The modifier state is taken from Held before this event changes it. A Shift press therefore
// carries no Shift flag, and a Shift release still carries it. The scan-code calls are made only
// when the key has a nonzero scan code.
void PressKey(TComputer& machine, TRunnerHost& host, const TKeyEvent& event) {
  uint16_t key = event.Key;
  uint16_t scan = ScanCodeOfVirtualKey(key);
  TShiftState shift = 0;
  if (host.Held.count(vk::Shift) || host.Held.count(vk::LShift) || host.Held.count(vk::RShift)) shift |= ShiftKey;
  if (host.Held.count(vk::Control)) shift |= CtrlKey;
  if (host.Held.count(vk::Menu)) shift |= AltKey;
  machine.KeyboardFocus = true;
  if (event.Down) {
    host.Held.insert(key);
    machine.KeyDown(key, shift);
    if (scan) machine.ScanKeyDown(scan);
  } else {
    host.Held.erase(key);
    machine.KeyUp(key, shift);
    if (scan) machine.ScanKeyUp(uint16_t(scan | 0xC000));  // previous state and transition flags
  }
}

// The screen as text, one line per row of the machine's character grid.
std::string ScreenTextOf(TComputer& machine) {
  std::string text;
  for (const std::string& line : machine.ScreenText()) text += line + "\n";
  return text;
}

// The "--- frame N ---" header appears only when a frame is given. The output is flushed so it
// keeps its place among stderr messages, and an empty text produces a warning instead.
void PrintScreen(TComputer& machine, std::optional<int64_t> frame) {
  if (frame) std::printf("--- frame %lld ---\n", static_cast<long long>(*frame));
  const std::string text = ScreenTextOf(machine);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (text.empty()) std::fprintf(stderr, "varnix-run: %s does not read its screen as text\n", machine.ClassName());
}

// The search runs over the whole joined text, so a text containing "\n" can match across two rows.
bool ScreenShows(TComputer& machine, const std::string& text) { return ScreenTextOf(machine).find(text) != std::string::npos; }

// Order matters. Folders, ROM path and seed are set before the emulator is made. Then come the
// machine, the saved state, the opened file, the monitor and the disks, and only then the script,
// the recorder and the frame loop. Pictures and saves come after the frames.
int Run(const TOptions& o) {
  if (!o.Home.empty()) {
    Folders().SetHomeRoot(o.Home);
    Folders().CreateHomeFolders();
    // The log is started only when --home is given. Otherwise no log file is written, which main
    // checks before finishing it.
    Log().Start(Folders().LogFile());
  }
  if (!o.Data.empty()) Folders().SetDataRoot(o.Data);
  if (!o.RomPath.empty()) Folders().SetRomPath(o.RomPath);
  if (o.Seed) SetRandomSeed(*o.Seed);

  TRunnerHost host;
  host.Answer = o.Answer;
  TEmulator emulator(host, nullptr);
  Languages().SetLanguage(-1);

  if (o.ListMachines) {
    for (int i = 0; i < emulator.Catalogue.Count(); ++i) {
      auto& info = emulator.Catalogue.Items(i);
      std::printf("%s\t%s\t%s\n", info.FileName.c_str(), info.Class.c_str(), Translate(info.Name).c_str());
    }
    return ExitDone;
  }

  if (!o.Machine.empty()) {
    int index = FindMachine(emulator.Catalogue, o.Machine);
    if (index < 0) throw TUsageError("no machine \"" + o.Machine + "\" in the catalogue (see --list-machines)");
    emulator.SetMachineIndex(index);
  }
  if (!o.LoadState.empty()) {
    // A saved state is opened before --open, so a file given with both options is opened into the
    // loaded machine.
    if (!emulator.OpenDocument(o.LoadState, Importers().IndexOf("TEmulatorMainImporter")))
      throw TFileError("cannot open \"" + o.LoadState + "\"");
  }
  // With --open, the default machine waits until the importer name has been checked, so a bad
  // --importer is reported before any machine is made.
  if (!emulator.Document.Machine() && o.Open.empty()) emulator.SetMachineIndex(0);
  if (!o.Open.empty()) {
    int importer = -1;
    if (!o.Importer.empty()) {
      importer = Importers().IndexOf(o.Importer);
      if (importer < 0) throw TUsageError("no importer \"" + o.Importer + "\"");
    }
    if (!emulator.Document.Machine()) emulator.SetMachineIndex(0);
    if (!emulator.OpenDocument(o.Open, importer)) throw TFileError("cannot open \"" + o.Open + "\"");
  }
  auto* machine = dynamic_cast<TComputer*>(emulator.Document.Machine());
  if (!machine) throw EEmulatorError("the machine cannot run frames");
  if (o.Monitor >= 0) {
    emulator.Tables.SelectedMonitor = o.Monitor;
    // The machine is reset after the monitor index is set.
    machine->Reset();
  }
  if (!o.Disks.empty()) {
    // The machine says which disks it took: a drive it lacks or a file it
    // refuses stays empty.
    machine->SetDiskImages({o.Disks});
    // The mounted names are compared to the requested ones by position. For example, three disks
    // on a machine with two drives fail at drive 3.
    const std::vector<std::string> mounted = machine->GetDiskImages().FileNames;
    for (size_t i = 0; i < o.Disks.size(); ++i)
      if (i >= mounted.size() || mounted[i] != o.Disks[i])
        throw TFileError("drive " + std::to_string(i + 1) + " did not take the disk \"" + o.Disks[i] + "\"");
  }

  TRunnerScript script;
  if (!o.Keys.empty()) script.AddKeys(o.Keys);
  if (!o.Type.empty())
    script.AddText(o.Type, o.TypeAt, [machine](char c) { return machine->TypedKey(c); }, machine->TypingFrames());

  std::unique_ptr<TWaveSounder> recorder;
  if (!o.Wav.empty()) {
    // The recording is fixed at 44100 Hz with 16-bit samples.
    recorder = std::make_unique<TWaveSounder>(machine);
    recorder->SetFrequency(44100);
    recorder->SetBitsCount(16);
    recorder->StartRecording(o.Wav);
  }

  TFrameDriver driver;
  driver.Bind(machine, nullptr, nullptr);
  machine->SetActive(true);
  auto started = std::chrono::steady_clock::now();
  int64_t tacts = 0, frames_run = 0;
  // A print asked for after the last frame extends the run to it.
  const int64_t frames = std::max(o.Frames, o.PrintScreenAt.empty() ? 0 : *o.PrintScreenAt.rbegin());
  // The screen is checked before the first frame as well. If the text already shows, no frames run
  // at all.
  bool text_seen = o.UntilText && ScreenShows(*machine, *o.UntilText);
  // A print at frame 0 shows the screen before any frame has run.
  if (o.PrintScreenAt.count(0)) PrintScreen(*machine, 0);
  while (frames_run < frames && !text_seen) {
    // Events for a frame are pressed before that frame runs. Events at or beyond the last frame
    // run are never sent.
    if (auto* events = script.EventsAt(frames_run))
      for (const TKeyEvent& event : *events) PressKey(*machine, host, event);
    tacts += driver.RunOneFrame();
    ++frames_run;
    // Sound is mixed and submitted once per frame, and only when the machine has a sound device.
    if (recorder && machine->Sound()) {
      machine->Sound()->Mix(recorder->IsStereo());
      recorder->Submit();
    }
    // The check comes after the increment, so --print-screen-at 10 prints the screen after ten
    // frames have run.
    if (o.PrintScreenAt.count(frames_run)) PrintScreen(*machine, frames_run);
    if (o.UntilText) text_seen = ScreenShows(*machine, *o.UntilText);
  }
  if (o.UntilText) {
    if (text_seen)
      std::fprintf(stderr, "varnix-run: \"%s\" shown after frame %lld\n", o.UntilText->c_str(),
                   static_cast<long long>(frames_run));
    else
      std::fprintf(stderr, "varnix-run: \"%s\" not shown in %lld frames\n", o.UntilText->c_str(),
                   static_cast<long long>(frames_run));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (recorder) recorder->StopRecording();

  if (o.Bench) {
    // The emulated time is tacts divided by the machine frequency. For example, 7,000,000 tacts at
    // 3,500,000 Hz is 2 seconds, and if that took 1 second of real time, the speed shows 2.0 x.
    double emulated = machine->Frequency() > 0 ? double(tacts) / machine->Frequency() : 0;
    double fps = seconds > 0 ? double(frames_run) / seconds : 0;
    std::printf("Frames: %lld; Seconds: %.3f; Emulated FPS: %.1f; Speed: %.1f x real time\n",
                static_cast<long long>(frames_run), seconds, fps, seconds > 0 ? emulated / seconds : 0);
  }
  // The frame header is added only when --print-screen-at was also used, so the final print can be
  // told apart from those.
  if (o.PrintScreen) PrintScreen(*machine, o.PrintScreenAt.empty() ? std::nullopt : std::optional<int64_t>(frames_run));
  if (!o.Screenshot.empty()) {
    TDrawDevice& display = *machine->Display();
    TEmSurface picture;
    CapturePicture(display, display.VisibleWidth(), display.VisibleHeight(), picture);
    // A ".bmp" extension gives BMP, and every other name gives PNG.
    if (SameText(ExtractFileExt(o.Screenshot), ".bmp")) SaveBmpFile(o.Screenshot, picture);
    else SavePngFile(o.Screenshot, picture);
  }
  if (!o.SaveState.empty())
    emulator.Document.Save(o.SaveState,
                           Exporters().IndexOf(o.Text ? "TEmulatorMainTextExporter" : "TEmulatorMainBinaryExporter"));
  if (!o.Export.empty()) {
    int exporter = Exporters().IndexOf(o.Exporter);
    if (exporter < 0) throw TUsageError("no exporter \"" + o.Exporter + "\"");
    if (!Exporters().Item(exporter).CanExport(emulator.Document))
      throw TFileError("the exporter " + o.Exporter + " does not suit this machine");
    emulator.Document.Save(o.Export, exporter);
  }
  // A run stopped by --until-text after seeing its text ends with ExitDone like a full run.
  return o.UntilText && !text_seen ? ExitTextNotSeen : ExitDone;
}
}  // namespace

// A bare runner or help is recognised only as the first argument. A bare runner gets the remaining
// arguments and bypasses the log handler and the options below. Help also lists the usage line of
// each bare runner.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (auto& runner : BareRunners())
    if (!args.empty() && args[0] == runner.Option)
      return runner.Main(std::vector<std::string>(args.begin() + 1, args.end()));
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(UsageText, stdout);
    for (auto& runner : BareRunners()) std::printf("       varnix-run %s\n", runner.Usage);
    return ExitDone;
  }
  Log().SetFatalHandler([](const std::string& message) { std::fprintf(stderr, "varnix-run: %s\n", message.c_str()); });
  int code;
  try {
    code = Run(ParseOptions(args));
  } catch (const TUsageError& e) {
    std::fprintf(stderr, "varnix-run: %s\n%s", e.what(), UsageText);
    code = ExitUsage;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    code = ExitUsage;
  } catch (const TFileError& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    code = ExitFile;
  } catch (const EAbort&) {
    code = ExitFile;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    code = ExitFatal;
  }
  // The log is finished only if Run started it, which happens with --home.
  if (!Log().Path().empty()) Log().Finish();
  return code;
}
