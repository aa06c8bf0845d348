/*
 * Builds a 2 MHz test computer holding 64 KiB of memory and one device of each chip type, each
 * registered by name through CreateDevice. All devices are created before AfterConstruction runs,
 * and the sound output is set up only after that. The free helpers wrap one device's state in a
 * group named Device, so SaveDevice and LoadDevice must frame it the same way. LoadDevice works
 * out the format from the stream header itself, so a caller can feed back either form SaveDevice
 * produced. SavedKeys and LoadDeviceText work on the text form, so tests can inspect its key
 * layout and build small hand-written states.
 */
#pragma once
// A machine owning one of each Intel support chip, with display and sound
// (44 100 samples per second, 50 frames), and helpers that save a device's
// state as text or binary and load it back.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chips/intel/intel8253.h"
#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/intel/intel8259.h"
#include "chips/intel/intel8275.h"
#include "chips/intel/kr512vi1.h"
#include "chips/intel/sound_intel8253.h"
#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "framework/device.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "output/sound_device.h"

class TIntelChipsMachine : public TComputer {
 public:
  // Tests derive frame lengths from this: 2 000 000 / 50 gives 40 000 tacts per frame.
  static constexpr int32_t Clock = 2000000;
  static constexpr int32_t SampleRate = 44100;

  TIntelChipsMachine() {
    SetFrequency(Clock);
    Sound()->HasSound = true;
    Memory = CreateDevice<TMemory>("Memory");
    // 0x10000 bytes is 65 536, the whole 16-bit address space.
    Memory->SetSize(0x10000);
    Ppi = CreateDevice<TIntel8255>("PPI1");
    Dma = CreateDevice<TIntel8257>("DMA");
    Crt = CreateDevice<TIntel8275>("CRT");
    Pit = CreateDevice<TIntel8253>("PIT");
    SoundPit = CreateDevice<TSoundIntel8253>("SoundPIT");
    Pic = CreateDevice<TIntel8259>("Intel8259");
    Clock512 = CreateDevice<TKR512VI1>("KR512VI1");
    AfterConstruction();
    // 44 100 / 50 gives 882 samples per frame, so 50 finished frames hold exactly one second of
    // samples.
    Sound()->Setup(SampleRate, SampleRate / 50);
  }
  const char* ClassName() const override { return "TIntelChipsMachine"; }

  TMemory* Memory;
  TIntel8255* Ppi;
  TIntel8257* Dma;
  TIntel8275* Crt;
  TIntel8253* Pit;
  TSoundIntel8253* SoundPit;
  TIntel8259* Pic;
  TKR512VI1* Clock512;
};

// The Device group wrapper is what LoadDevice's BeginGroup("Device") expects to find.
inline std::string SaveDevice(TDevice& device, bool binary) {
  TMemoryStream stream;
  std::unique_ptr<TQrWriter> writer;
  if (binary)
    writer = std::make_unique<TQrBinaryWriter>(&stream);
  else
    writer = std::make_unique<TQrTextWriter>(&stream);
  writer->BeginGroup("Device");
  device.SaveState(*writer);
  writer->EndGroup("Device");
  // The writer is destroyed before the stream's text is taken, so the result holds everything the
  // writer produces up to its destruction.
  writer.reset();
  return stream.Text();
}

inline void LoadDevice(TDevice& device, const std::string& saved) {
  TMemoryStream stream(saved.data(), saved.size());
  std::unique_ptr<TQrReader> reader;
  // The header check leaves the stream readable by whichever reader is then built on it.
  if (HasBinaryStateHeader(stream))
    reader = std::make_unique<TQrGroupBinaryReader>(&stream);
  else
    reader = std::make_unique<TQrGroupTextReader>(&stream);
  reader->BeginGroup("Device");
  device.LoadState(*reader);
  reader->EndGroup("Device");
}

// Loads state text written by hand (CR LF lines of "Key = value").
inline void LoadDeviceText(TDevice& device, const std::string& lines) {
  // Each supplied line must already end in CR LF, because the closing end line is appended
  // directly after the last one.
  std::string text = "group Device\r\n" + lines + "end\r\n";
  LoadDevice(device, text);
}

// Names of the keys in a saved text state, in order (groups as "group X").
inline std::vector<std::string> SavedKeys(TDevice& device) {
  const std::string text = SaveDevice(device, false);
  std::vector<std::string> keys;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without CR LF runs to the end of the text; start then passes text.size() and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 2;
    // This strips the indentation of nested lines; a line of only spaces gets npos here and is
    // erased entirely.
    line.erase(0, line.find_first_not_of(' '));
    // For example, "  Register = 204" becomes "Register".
    if (size_t eq = line.find(" = "); eq != std::string::npos)
      keys.push_back(line.substr(0, eq));
    else if (line.rfind("group ", 0) == 0 && line != "group Device")
      keys.push_back(line);
  }
  return keys;
}
