#pragma once
// The common design of the Radio-86RK, Microsha, Partner and Apogee (and the
// Orion-128): an 8080, one 64 KB memory block with the monitor ROM at the
// top, an 8255 scanning an 8 x 8 keyboard matrix with the modifier keys on
// its port C, an 8275 drawing a character screen once per frame, a one-bit
// speaker and the RUS/LAT, SS and US indicators. Each model creates its
// devices in its own order, wires its address decoder and says where its
// screen lies; this class runs the frame, the keyboard and the indicators.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "machines/shared/rk_format_machine.h"
#include "machines/shared/rk_keyboard.h"

class TIntel8080;
class TIntel8255;
class TIntel8257;
class TIntel8275;
class TMemory;
class TSpeaker;

class TRKComputer : public TComputer, public TRKFormatMachine {
 public:
  // How a model wires its keyboard to the 8255 (ports: 0 A, 1 B).
  struct TKeyboardWiring {
    TRKLayout Layout = TRKLayout::Radio86;
    int32_t ScanPort = 0;  // the scan lines are written here
    int32_t KeyPort = 1;   // and the keys of the selected lines read here
    // The modifier keys' bits in KbdMode (and on the input half of port C).
    uint8_t ShiftBit = 0x20, CtrlBit = 0x40, AltBit = 0x80;
    // The RUS/LAT output (bit 3 of port C) is 0 in Russian mode.
    bool RusOutputInverted = false;
    // The indicator of the Shift key.
    const char* ShiftLed = "SLedSS";
  };
  // Where the screen's character codes lie this frame; count 0: a blank screen.
  struct TScreenWindow {
    int32_t Start = 0;
    int32_t Count = 0;
  };

  TIntel8080* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TIntel8255* KeyboardPPI() const { return Ppi1; }
  TIntel8275* CRT() const { return Crt; }
  TSpeaker* Speaker() const { return Beeper; }

  // The modifier-key bits (0 = key down) and, in the low nibble, the last
  // value the program wrote to the low half of port C; FFh after reset.
  uint8_t KbdMode = 0xFF;
  // One byte per scan line, bit 0 while the key at (line, bit) is down.
  std::array<uint8_t, 8> KeyRows{};
  // Russian mode: the RUS indicator as last lit.
  bool RussianMode() const { return RusLit; }

  void Reset() override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  std::vector<std::string> ScreenText() override;
  std::optional<TTypedKey> TypedKey(char character) const override;
  // The screen as the frame draws it.
  virtual TScreenWindow ScreenWindow() const = 0;

  // TRKFormatMachine
  uint32_t RKFormats() const override { return FormatRK | FormatRSS; }
  TIntel8080& RKProcessor() override { return *Cpu; }
  TMemory& RKMemory() override { return *Ram; }
  void RKFinishStartUp() override { RunMonitorStartUp(*this, *Cpu); }
  void RSSSaveMachineBlock(std::vector<uint8_t>& block) override;
  void RSSLoadMachineBlock(const std::vector<uint8_t>& block) override;

 protected:
  explicit TRKComputer(const TKeyboardWiring& wiring);

  // Clock, the 468 x 240 two-colour display and the sound collector; first
  // thing a model's constructor does.
  void SetupComputer(int32_t clock);
  // The devices every model has, once it has created them in its own order.
  void AttachDevices(TIntel8080* cpu, TMemory* ram, TIntel8255* keyboard_ppi, TIntel8275* crt, TSpeaker* speaker);
  // The DMA controller of the models that have one; the screen follows its
  // channel 2, and snapshots keep it.
  void AttachDMA(TIntel8257* dma) { Dma = dma; }
  TIntel8257* DMA() const { return Dma; }
  // EI sets the speaker, DI clears it (the Radio-86RK, Microsha and Partner).
  void BindSpeakerToInterruptFlag();
  // Reads a firmware image of the description into memory at `address`
  // (FFh where the image is missing; reported once).
  void LoadRom(const std::string& name, int32_t address, int32_t size);
  // The screen of the DMA's channel 2 (Radio-86RK, Partner): start and count
  // when the channel is on and the codes lie below 8000h, cut there.
  TScreenWindow DMAScreenWindow() const;
  // The RKSS memory-size byte: 1 for 32 KB, 2 for 16 KB.
  virtual uint8_t RSSMemorySize() const { return 1; }
  // The monitor's mode word of the keyboard 8255, restored with a snapshot
  // (a machine built for it starts with all ports as inputs).
  virtual uint8_t KeyboardPortMode() const = 0;
  // The program wrote port C of the keyboard 8255 (the Apogee's speaker).
  virtual void KeyboardPortCWritten() {}

  // Fast access to the memory block, for the decoders.
  uint8_t* Bytes = nullptr;

 private:
  void KeyboardPortRead(TIntel8255* ppi, int32_t index);
  void KeyboardPortWritten(TIntel8255* ppi, int32_t index);
  void SpeakerOn();
  void SpeakerOff();
  void UpdateIndicators();
  void SetKey(uint16_t key, bool down);
  void LoadFont();

  TKeyboardWiring Wiring;
  TIntel8080* Cpu = nullptr;
  TMemory* Ram = nullptr;
  TIntel8255* Ppi1 = nullptr;
  TIntel8275* Crt = nullptr;
  TSpeaker* Beeper = nullptr;
  TIntel8257* Dma = nullptr;
  std::array<uint8_t, 2> RusSamples{};
  bool RusLit = false;
  // The cell each held host key pressed, so that its release frees that
  // cell even when the mode changed in between.
  std::array<TRKKeyCell, 256> HeldCells{};
  std::set<std::string> Reported;
};
