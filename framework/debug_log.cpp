/*
 * Keeps one process-wide trace log. Start deletes any old file, records the start tick and writes
 * a boxed header. Each Write reopens the file in append mode, prefixes the milliseconds since
 * start and since the previous line, indents by the Enter/Leave depth, and closes the file again.
 * Separate only sets a flag, so the next written line is preceded by a blank line. Fatal logs the
 * error between blank lines, passes the message to the handler or to stderr, and exits with status
 * 1.
 */
#include "framework/debug_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

TQrLog& Log() {
  static TQrLog log;
  return log;
}

uint64_t TQrLog::Now() const {
  // A clock passed to Start replaces the steady clock.
  if (Clock) return Clock();
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string TQrLog::FormatLine(uint64_t since_start, uint64_t since_previous, int depth, const std::string& text) {
  char head[64];
  std::snprintf(head, sizeof head, "%5llu [%4llu]: ", static_cast<unsigned long long>(since_start),
                static_cast<unsigned long long>(since_previous));
  // Example: since_start 1234, since_previous 5 and depth 2 give " 1234 [   5]:     text". A
  // negative depth gets no indentation.
  return head + std::string(static_cast<size_t>(depth > 0 ? depth * 2 : 0), ' ') + text;
}

void TQrLog::Start(const std::string& path, TClock clock) {
  FilePath = path;
  Clock = std::move(clock);
  Level = 0;
  BlankPending = false;
  if (!FilePath.empty()) std::remove(FilePath.c_str());
  // Both ticks start equal, so the first line shows 0 since the previous one.
  StartTick = LastTick = Now();
  Write("Start logging");
  Separate();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%d.%m.%Y, %H:%M:%S", &local);
  std::string stars(38, '*');
  std::string blank = "*" + std::string(36, ' ') + "*";
  Write(stars);
  Write(blank);
  Write(std::string("* Generated on: ") + stamp + " *");
  Write(blank);
  Write(stars);
  Separate();
}

void TQrLog::Finish() {
  Separate();
  Write("Finish logging");
}

void TQrLog::Write(const std::string& text) {
  uint64_t now = Now();
  if (!FilePath.empty()) {
    if (std::FILE* f = std::fopen(FilePath.c_str(), "ab")) {
      if (BlankPending) std::fputs("\r\n", f);
      std::string line = FormatLine(now - StartTick, now - LastTick, Level, text) + "\r\n";
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }
  // The blank-line flag and the tick advance even when no path is set or the file cannot be
  // opened.
  BlankPending = false;
  LastTick = now;
}

void TQrLog::Enter(const std::string& text) {
  Write("Enter: " + text);
  ++Level;
}

void TQrLog::Leave() {
  if (Level > 0) --Level;
  Write("Leave");
}

void TQrLog::Fatal(const std::string& text) {
  FatalFlag = true;
  Separate();
  Write("Error: " + text);
  Separate();
  std::string message = text + "\n\nProgram will be terminated\nPlease send Debug.log file to developers";
  if (FatalHandler) FatalHandler(message);
  else std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::exit(1);
}
