#pragma once
// The trace "Debug.log": nested Enter/Leave lines with timings, each line
// appended and the file closed again, so it is on disk before the next step.
#include <cstdint>
#include <functional>
#include <string>

class TQrLog {
 public:
  using TClock = std::function<uint64_t()>;  // milliseconds

  TQrLog() = default;
  // Deletes an old log and writes the opening box. An empty path logs nowhere.
  void Start(const std::string& path, TClock clock = {});
  void Finish();

  void Write(const std::string& text);
  void Enter(const std::string& text);
  void Leave();
  void Separate() { BlankPending = true; }
  // Logs the error, shows it through the fatal handler and ends the program.
  [[noreturn]] void Fatal(const std::string& text);

  // The host shows fatal errors in a message box; the default prints them.
  void SetFatalHandler(std::function<void(const std::string& message)> handler) { FatalHandler = std::move(handler); }
  bool FatalReported() const { return FatalFlag; }
  const std::string& Path() const { return FilePath; }
  int Depth() const { return Level; }

  // The line as written: times, indentation and text, without the line break.
  static std::string FormatLine(uint64_t since_start, uint64_t since_previous, int depth, const std::string& text);

 private:
  uint64_t Now() const;
  std::string FilePath;
  TClock Clock;
  int Level = 0;
  bool BlankPending = false;
  bool FatalFlag = false;
  uint64_t StartTick = 0;
  uint64_t LastTick = 0;
  std::function<void(const std::string&)> FatalHandler;
};

TQrLog& Log();

// Enter on construction, Leave on destruction (also when an error unwinds).
class TLogScope {
 public:
  explicit TLogScope(const std::string& text) { Log().Enter(text); }
  ~TLogScope() { Log().Leave(); }
  TLogScope(const TLogScope&) = delete;
  TLogScope& operator=(const TLogScope&) = delete;
};
