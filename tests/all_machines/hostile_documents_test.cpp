// Every machine class fed documents whose values lie at the edges of their
// types, and the damaged documents that once overflowed a counter or ran a
// frame for minutes: each loads with its values brought into range and runs
// frames no longer than the frame bound. The sanitizer build runs these
// under AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "framework/machine_registry.h"
#include "framework/processor_device.h"
#include "framework/text_util.h"
#include "output/sound_device.h"
#include "tests/all_machines/all_machines_support.h"

namespace {

// Sets every integer record of a binary document (byte, word, integer,
// int64) to its type's minimum or maximum; everything else stays.
std::vector<uint8_t> WithEveryInteger(std::vector<uint8_t> document, bool maximum) {
  size_t at = BinaryStateHeader.size();
  auto fill = [&](size_t width, bool is_signed) {
    for (size_t i = 0; i < width; ++i) document[at + i] = maximum ? 0xFF : 0x00;
    if (is_signed) document[at + width - 1] = maximum ? 0x7F : 0x80;
    at += width;
  };
  while (at + 2 <= document.size()) {
    const uint8_t tag = document[at];
    at += 2 + document[at + 1];
    switch (tag) {
      case TagByte: fill(1, false); break;
      case TagWord: fill(2, false); break;
      case TagInteger: fill(4, true); break;
      case TagInt64: fill(8, true); break;
      case TagSingle: at += 4; break;
      case TagDouble: at += 8; break;
      case TagExtended: at += 10; break;
      case TagBoolean: at += 1; break;
      case TagString:
      case TagBinary: {
        uint32_t length = 0;
        for (size_t i = 0; i < 4; ++i) length |= uint32_t(document[at + i]) << (8 * i);
        at += 4 + length;
        break;
      }
      default: break;  // group start and end carry no value
    }
  }
  return document;
}

class HostileDocuments : public AllMachines {
 protected:
  TComputer& Start(int catalogue_index, int frames) {
    Emulator->SetMachineIndex(catalogue_index);
    auto* machine = dynamic_cast<TComputer*>(Emulator->Document.Machine());
    EXPECT_NE(machine, nullptr);
    machine->Sound()->Setup(44100, 44100 / 50);
    RunFrames(*machine, frames);
    return *machine;
  }
  // Runs frames, each within the frame bound and with the processor's
  // counters in their ranges.
  void RunFrames(TComputer& machine, int frames) {
    machine.Sound()->Setup(44100, 44100 / 50);
    auto* cpu = machine.FindDevice<TProcessorDevice>();
    ASSERT_NE(cpu, nullptr);
    const int64_t frame = machine.FrameTacts(), bound = int64_t(TComputer::FrameBound) * frame;
    TFrameDriver driver;
    driver.Bind(&machine, nullptr, nullptr);
    for (int i = 0; i < frames; ++i) {
      const int64_t before = cpu->TotalTacts();
      const int32_t ran = driver.RunOneFrame();
      const int64_t progress = cpu->TotalTacts() - before;
      ASSERT_GE(ran, 0);
      // Every instruction outside RunSlice spends the unlimited budget, which
      // RunSlice alone restores: a machine that runs its processor directly
      // would escape the frame bound.
      ASSERT_EQ(cpu->InstructionBudget, TProcessorDevice::Unlimited) << "the processor runs through RunSlice";
      ASSERT_LE(ran, bound) << "frame " << i;
      ASSERT_LE(progress, bound + frame) << "frame " << i;
      ASSERT_GE(cpu->LocalTacts, -frame);
      ASSERT_LE(cpu->LocalTacts, 2 * frame);
      ASSERT_GE(cpu->GlobalTacts, 0);
      ASSERT_LE(cpu->GlobalTacts, TProcessorDevice::MaxGlobalTacts + bound * frames);
    }
    driver.Unbind();
  }
  // The saved text document with the first value of that key (below the
  // group it names) replaced.
  static std::string Edited(std::string text, const std::string& group, const std::string& key,
                            const std::string& value) {
    const size_t from = text.find("group " + group + "\r\n");
    EXPECT_NE(from, std::string::npos) << group;
    const size_t at = text.find(" " + key + " = ", from);
    EXPECT_NE(at, std::string::npos) << key;
    const size_t value_at = at + key.size() + 4, end = text.find("\r\n", value_at);
    return text.replace(value_at, end - value_at, value);
  }
  // Opens the text as a document file, the way the user would.
  TComputer& Open(const std::string& text, const std::string& name) {
    const std::string path = UniqueTempDir("hostile") + name;
    WriteWholeFile(path, text.data(), text.size());
    EXPECT_TRUE(Emulator->OpenDocument(path)) << (Host.Messages.empty() ? "" : Host.Messages.back());
    return *dynamic_cast<TComputer*>(Emulator->Document.Machine());
  }
  std::string SavedText() {
    std::vector<uint8_t> bytes = SaveDocument(Emulator->Document, TFormat::Text);
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace

TEST_F(HostileDocuments, EveryIntegerAtItsMinimumAndMaximumInEveryMachineClass) {
  std::set<std::string> done;
  for (int index = 0; index < Emulator->Catalogue.Count(); ++index) {
    const std::string class_name = UpperCase(Emulator->Catalogue.Items(index).Class);
    if (!done.insert(class_name).second) continue;
    SCOPED_TRACE(Emulator->Catalogue.Items(index).FileName);
    TComputer& machine = Start(index, 20);
    const std::vector<uint8_t> saved = SaveDocument(Emulator->Document, TFormat::Binary);
    for (bool maximum : {false, true}) {
      SCOPED_TRACE(maximum ? "maximum" : "minimum");
      LoadDocument(Emulator->Document, WithEveryInteger(saved, maximum), TFormat::Binary);
      ASSERT_EQ(Emulator->Document.Machine(), &machine) << "the same class is loaded in place";
      RunFrames(machine, 10);
    }
  }
}

TEST_F(HostileDocuments, AGlobalCountAtItsLimitIsBroughtIntoRange) {
  Start(Emulator->Catalogue.IndexOf("", "TZXSpectrum48"), 50);
  const std::string text = Edited(SavedText(), "Processor", "GlobalTacts", "9223372036854775807");
  TComputer& machine = Open(text, "global_limit.vx");
  EXPECT_LE(machine.FindDevice<TProcessorDevice>()->GlobalTacts, TProcessorDevice::MaxGlobalTacts);
  RunFrames(machine, 50);
}

TEST_F(HostileDocuments, AFrameStartedFarBackRunsNoLongerThanTheBound) {
  Start(Emulator->Catalogue.IndexOf("", "TZXATMTurbo2"), 50);
  std::string text = Edited(SavedText(), "Processor", "LocalTacts", "-2147483648");
  text = Edited(text, "Processor", "PC", "16383");
  TComputer& machine = Open(text, "local_far_back.vx");
  EXPECT_GE(machine.FindDevice<TProcessorDevice>()->LocalTacts, -machine.FrameTacts());
  RunFrames(machine, 50);
}

// The documents fuzz target writes its seeds itself, but the corpus kept in
// the repository is what it starts from on CI and grows: every machine class
// keeps a folder of its own there, a text and a binary document of that class.
TEST(FuzzCorpus, EveryMachineClassHasItsDocuments) {
  const std::string corpus = std::string(VARNIX_SOURCE_DIR) + "/fuzz/corpus/documents/";
  for (const TMachineClass& machine_class : MachineClasses()) {
    SCOPED_TRACE(machine_class.Name);
    for (const char* form : {"text.vx", "binary.vx"}) {
      const std::string path = corpus + machine_class.Name + "/" + form;
      ASSERT_TRUE(FileExists(path)) << path << " is missing: fuzz_documents writes it into a corpus folder it is given";
      const std::vector<uint8_t> bytes = ReadWholeFile(path);
      const std::string text(bytes.begin(), bytes.end());
      EXPECT_NE(text.find(machine_class.Name), std::string::npos) << "a document of this class";
    }
  }
}
