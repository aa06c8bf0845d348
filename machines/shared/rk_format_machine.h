#pragma once
// What the program and snapshot formats of the Radio-86RK family ask of a
// machine: RK tape images, PKI programs, RKSS snapshots, MON monitor images
// and CPU/I80 programs. Every 8080 machine that reads them implements this
// interface beside its machine class and registers its RKSS model code; the
// formats never name the machines, so later families plug in unchanged.
#include <cstdint>
#include <string>
#include <vector>

class TComputer;
class TIntel8080;
class TMachine;
class TMemory;

// The model codes of the RKSS header.
enum class TRKModel : uint8_t {
  Radio86 = 0, Microsha = 1, Partner = 2, Apogee = 3, Specialist = 4, Orion128 = 5, Micro80 = 6, UT88 = 7,
  Lvov = 9,
};

// A run of memory as an RKSS file holds it.
struct TRSSMemoryBlock {
  uint16_t Address = 0;
  std::vector<uint8_t> Bytes;
};

class TRKFormatMachine {
 public:
  enum TFormat : uint32_t { FormatRK = 1, FormatPKI = 2, FormatRSS = 4, FormatMON = 8, FormatCPUI80 = 16 };

  virtual ~TRKFormatMachine() = default;

  // The formats that apply to this machine (TFormat bits).
  virtual uint32_t RKFormats() const = 0;
  virtual TRKModel RKModel() const = 0;
  virtual TIntel8080& RKProcessor() = 0;
  // The block programs and snapshots load into: the processor's RAM.
  virtual TMemory& RKMemory() = 0;

  // RK tape images: the open-dialog mask of this model's variants, and the
  // byte order of the header words.
  virtual std::string RKFileMask() const { return "(*.rk,*.rkr)|*.rk;*.rkr"; }
  virtual bool RKLittleEndian() const { return false; }
  // The RAM-disk page that RK records go to (Orion-128 ".rko" and ".bru");
  // null: RK files hold a header of two addresses and load into RKMemory.
  virtual TMemory* RKRamDisk() { return nullptr; }

  // MON and CPU/I80 images: after loading, the RAM becomes the processor's page.
  virtual void RKSelectRam() {}
  // Called before a program or snapshot is loaded: a machine fresh from
  // reset first lets its monitor set up the screen and reach its prompt, so
  // the program is neither started on a screen no one set up nor cleared by
  // the monitor's start-up. Machines without a monitor do nothing.
  virtual void RKFinishStartUp() {}

  // RKSS machine block: `block` comes sized to the model's length, its length
  // word filled and the rest zero; the machine fills its own bytes.
  virtual void RSSSaveMachineBlock(std::vector<uint8_t>& block) {}
  // Loads the machine block (the model's length, short blocks padded with zeros).
  virtual void RSSLoadMachineBlock(const std::vector<uint8_t>& block) {}
  // The extra block's tag and the count of zero bytes it carries.
  virtual std::string RSSExtraTag() const { return "NULL"; }
  virtual uint16_t RSSExtraBytes() const { return 0; }
  // Memory as saved: by default the RAM of RKMemory in blocks of at most
  // 32 KB (RSSRam lists its address ranges).
  virtual std::vector<TRSSMemoryBlock> RSSSaveMemory();
  // Writes one loaded block; by default at (address + i) mod block size.
  virtual void RSSLoadMemory(const TRSSMemoryBlock& block);

 protected:
  struct TRange {
    uint16_t Address;
    int32_t Length;
  };
  // The RAM ranges of RKMemory a snapshot holds.
  virtual std::vector<TRange> RSSRam() const { return {{0, 0x8000}}; }
};

// Runs the machine's frames until its processor has run for the monitor's
// start-up since reset (half a second); nothing once it has.
void RunMonitorStartUp(TComputer& machine, const TIntel8080& cpu);

// The machine as the formats see it; null when it reads none of them.
TRKFormatMachine* RKFormatMachine(TMachine* machine);

// Model codes and the machine classes they stand for, registered by each
// family beside its machine classes.
void RegisterRSSModel(TRKModel model, const std::string& class_name);
void UnregisterRSSModel(TRKModel model);
// The class of a model code; empty when none is registered.
std::string RSSModelClass(uint8_t code);

struct TRSSModelRegistration {
  TRSSModelRegistration(TRKModel model, const char* class_name) : Model(model) { RegisterRSSModel(model, class_name); }
  ~TRSSModelRegistration() { UnregisterRSSModel(Model); }
  TRKModel Model;
};
