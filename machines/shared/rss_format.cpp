/*
 * Reads, writes, gathers and applies RKSS snapshots. Read walks the file with one running offset
 * and checks every length word against the bytes left before it takes anything. Apply then
 * switches the document to the model's machine and loads the registers, the machine block and the
 * memory blocks into it. Take collects the same fields from a running machine, and Write lays them
 * out in the order Read expects, packing each memory block with RSSPack, which RSSUnpack reverses.
 */
#include "machines/shared/rss_format.h"

#include <algorithm>
#include <cstring>

#include "cpu/i8080/intel8080.h"
#include "framework/file_formats.h"
#include "machines/shared/rk_importer.h"

namespace {

// The length word alone; the 4-byte tag and its length word; the packing code, total length,
// address and unpacked length (one byte and three words).
constexpr size_t MachineHeaderBytes = 2, ExtraHeaderBytes = 6, MemoryHeaderBytes = 7;
// The largest value a 16-bit length word holds; a memory block's header plus payload must fit in
// it.
constexpr size_t MaxWord = 0xFFFF;

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Lengths of the machine block by model code.
constexpr size_t BlockLengths[] = {40, 41, 22, 40, 5, 8, 3, 3, 0, 11};

// Runs of four or more, and any run of the escape byte, become the three-byte triple; shorter runs
// are written out as they are. Five zeros give CBh 00h 05h, three zeros give 00h 00h 00h, and one
// CBh gives CBh CBh 01h.
void EmitRun(std::vector<uint8_t>& out, uint8_t value, size_t count) {
  if (count >= 4 || value == TRSSSnapshot::Escape) {
    out.insert(out.end(), {TRSSSnapshot::Escape, value, static_cast<uint8_t>(count)});
  } else {
    out.insert(out.end(), count, value);
  }
}

}  // namespace

size_t RSSMachineBlockLength(uint8_t model) {
  return model < std::size(BlockLengths) ? BlockLengths[model] : 0;
}

// A run that reaches 256 emits 255 and restarts at 1, because the current byte opens the next run:
// 300 equal bytes give one triple of 255 and one of 45. Empty input gives empty output.
std::vector<uint8_t> RSSPack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  if (size == 0) return out;
  uint8_t value = data[0];
  size_t run = 1;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == value) {
      if (++run == 256) {
        EmitRun(out, value, 255);
        run = 1;
      }
    } else {
      EmitRun(out, value, run);
      value = data[i];
      run = 1;
    }
  }
  EmitRun(out, value, run);
  return out;
}

// The output starts as zeros, so a payload that unpacks short leaves zeros at the end, and one
// that unpacks long overwrites from the start; a count byte of 0 writes nothing.
std::vector<uint8_t> RSSUnpack(const uint8_t* payload, size_t size, size_t length) {
  if (length == 0) RKFormatError("SRSSErrorEmptyBlock");
  std::vector<uint8_t> out(length);
  size_t at = 0;
  for (size_t i = 0; i < size; ++i) {
    if (payload[i] != TRSSSnapshot::Escape) {
      out[at] = payload[i];
      if (++at == length) at = 0;
      continue;
    }
    // An escape needs its value and count bytes inside the payload.
    if (size - i < 3) RKFormatError("SRSSErrorBadPacking");
    const uint8_t value = payload[i + 1];
    for (size_t count = payload[i + 2]; count > 0; --count) {
      out[at] = value;
      if (++at == length) at = 0;
    }
    i += 2;
  }
  return out;
}

TRSSSnapshot TRSSSnapshot::Read(const std::vector<uint8_t>& file) {
  const size_t size = file.size();
  const uint8_t* bytes = file.data();
  if (size < HeaderBytes || std::memcmp(bytes, "RKSS", 4) != 0) RKFormatError("SRSSErrorNotSnapshot");
  TRSSSnapshot s;
  s.Model = bytes[4];
  const size_t block_length = RSSMachineBlockLength(s.Model);
  if (block_length == 0) RKFormatError("SRSSErrorUnknownModel", std::to_string(s.Model));
  s.PC = Word(bytes + 5);
  s.BC = Word(bytes + 7);
  s.DE = Word(bytes + 9);
  s.HL = Word(bytes + 11);
  s.PSW = Word(bytes + 13);
  s.SP = Word(bytes + 15);
  s.InterruptEnable = bytes[17] != 0;

  // Every block must hold its own header and lie inside the file.
  size_t at = HeaderBytes;
  // Compares against the bytes left rather than at + count: every advance of at follows a check,
  // so at never passes size and the subtraction cannot wrap.
  auto need = [&](size_t count, const char* what) {
    if (size - at < count) RKFormatError("SRSSErrorTruncated", what);
  };
  need(MachineHeaderBytes, "machine block");
  // The stored length counts its own two bytes, as the model's block length does.
  const size_t stored = Word(bytes + at);
  if (stored < MachineHeaderBytes) RKFormatError("SRSSErrorShortBlock", "machine block");
  need(stored, "machine block");
  // A longer block is cut to the model's length, a shorter one padded with zeros.
  s.MachineBlock.assign(block_length, 0);
  std::copy(bytes + at, bytes + at + std::min(stored, block_length), s.MachineBlock.begin());
  at += stored;

  need(ExtraHeaderBytes, "extra block");
  // Only the tag and the size of the extra block are kept; its contents are skipped.
  s.ExtraTag.assign(reinterpret_cast<const char*>(bytes + at), 4);
  const size_t extra = Word(bytes + at + 4);
  if (extra < ExtraHeaderBytes) RKFormatError("SRSSErrorShortBlock", "extra block");
  need(extra, "extra block");
  s.ExtraBytes = static_cast<uint16_t>(extra - ExtraHeaderBytes);
  at += extra;

  need(1, "memory");
  const size_t count = bytes[at++];
  for (size_t n = 0; n < count; ++n) {
    need(MemoryHeaderBytes, "memory block");
    const uint8_t* h = bytes + at;
    if (h[0] > 1) {
      // An unknown packing is passed over: reading goes on after its header.
      at += MemoryHeaderBytes;
      continue;
    }
    const size_t total = Word(h + 1);
    if (total < MemoryHeaderBytes) RKFormatError("SRSSErrorShortBlock", "memory block");
    need(total, "memory block");
    TRSSMemoryBlock block;
    block.Address = Word(h + 3);
    const uint8_t* payload = h + MemoryHeaderBytes;
    const size_t payload_size = total - MemoryHeaderBytes;
    // Code 0 keeps the payload as it is; code 1 unpacks it to the length word at h+5, so a packed
    // block that declares length 0 throws.
    if (h[0] == 0)
      block.Bytes.assign(payload, payload + payload_size);
    else
      block.Bytes = RSSUnpack(payload, payload_size, Word(h + 5));
    at += total;
    // Empty blocks, such as a stored block with no payload, are dropped.
    if (!block.Bytes.empty()) s.Memory.push_back(std::move(block));
  }
  return s;
}

std::vector<uint8_t> TRSSSnapshot::Write() const {
  std::vector<uint8_t> out = {'R', 'K', 'S', 'S', Model};
  for (uint16_t value : {PC, BC, DE, HL, PSW, SP}) PutWord(out, value);
  out.push_back(InterruptEnable ? 1 : 0);
  // Written as it stands, so its first two bytes must already hold its length word, as Take sets
  // them.
  out.insert(out.end(), MachineBlock.begin(), MachineBlock.end());
  std::string tag = ExtraTag;
  // Padded with blanks or cut to the four bytes Read takes.
  tag.resize(4, ' ');
  out.insert(out.end(), tag.begin(), tag.end());
  PutWord(out, static_cast<uint16_t>(ExtraHeaderBytes + ExtraBytes));
  out.insert(out.end(), ExtraBytes, 0);
  out.push_back(static_cast<uint8_t>(Memory.size()));
  for (const TRSSMemoryBlock& block : Memory) {
    const std::vector<uint8_t> packed = RSSPack(block.Bytes.data(), block.Bytes.size());
    // Packing may grow a block of escape bytes; such a block is stored.
    const bool pack = packed.size() + MemoryHeaderBytes <= MaxWord;
    const std::vector<uint8_t>& payload = pack ? packed : block.Bytes;
    out.push_back(pack ? 1 : 0);
    PutWord(out, static_cast<uint16_t>(payload.size() + MemoryHeaderBytes));
    PutWord(out, block.Address);
    // The unpacked length is written for stored blocks as well; Take keeps every block small
    // enough for the 16-bit cast.
    PutWord(out, static_cast<uint16_t>(block.Bytes.size()));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

TRSSSnapshot TRSSSnapshot::Take(TRKFormatMachine& machine) {
  TRSSSnapshot s;
  s.Model = static_cast<uint8_t>(machine.RKModel());
  TIntel8080& cpu = machine.RKProcessor();
  s.PC = cpu.PC;
  s.BC = cpu.GetBC();
  s.DE = cpu.GetDE();
  s.HL = cpu.GetHL();
  s.PSW = cpu.GetPSW();
  s.SP = cpu.SP;
  s.InterruptEnable = cpu.InterruptFlag;
  const size_t length = RSSMachineBlockLength(s.Model);
  s.MachineBlock.assign(length, 0);
  // The length word goes in before the machine fills the rest of the block.
  if (length >= MachineHeaderBytes) {
    s.MachineBlock[0] = static_cast<uint8_t>(length);
    s.MachineBlock[1] = static_cast<uint8_t>(length >> 8);
  }
  machine.RSSSaveMachineBlock(s.MachineBlock);
  s.ExtraTag = machine.RSSExtraTag();
  s.ExtraBytes = machine.RSSExtraBytes();
  // Blocks too long for the 16-bit lengths cannot be written; the machine
  // gives at most 32 KB per block.
  for (TRSSMemoryBlock& block : machine.RSSSaveMemory())
    if (!block.Bytes.empty() && block.Bytes.size() + MemoryHeaderBytes <= MaxWord && s.Memory.size() < 255)
      s.Memory.push_back(std::move(block));
  return s;
}

void TRSSSnapshot::Apply(TDocumentContext& context) const {
  // An empty class name means no machine is registered for the model.
  const std::string class_name = RSSModelClass(Model);
  if (class_name.empty()) RKFormatError("SRSSErrorModelMissing", std::to_string(Model));
  TRKFormatMachine* machine = RKFormatMachine(context.SwitchMachine(class_name));
  if (!machine || !(machine->RKFormats() & TRKFormatMachine::FormatRSS)) RKFormatError("SFormatUndefined");
  // The monitor's start-up would otherwise run over the loaded machine.
  machine->RKFinishStartUp();
  TIntel8080& cpu = machine->RKProcessor();
  cpu.SetPSW(PSW);
  cpu.SetBC(BC);
  cpu.SetDE(DE);
  cpu.SetHL(HL);
  cpu.PC = PC;
  cpu.SP = SP;
  cpu.InterruptFlag = InterruptEnable;
  machine->RSSLoadMachineBlock(MachineBlock);
  for (const TRSSMemoryBlock& block : Memory) machine->RSSLoadMemory(block);
}
