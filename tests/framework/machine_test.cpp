/*
 * Tests the machine framework. It covers processor tact rollover and period timers, saving and
 * loading machine state by per-device groups, device lifetime and lookup by class, validation of
 * the active flag, frequency and step size, and registry lookup. TBareMachine builds a processor
 * and two counter devices in that order. Each counter can log its name on destruction, so tests
 * can see which devices a machine's teardown still owns.
 */
#include <gtest/gtest.h>

#include "framework/device.h"
#include "framework/errors.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "framework/processor_device.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"

namespace {
class TCounterDevice : public TDevice {
 public:
  TCounterDevice(TMachine* machine, const std::string& name, std::vector<std::string>* log = nullptr)
      : TDevice(machine, name), Log(log) {}
  // Logs the device's name, if a log was given, so the lifetime test can see which devices are
  // destroyed when the machine goes.
  ~TCounterDevice() override {
    if (Log) Log->push_back(Name());
  }
  void Reset() override { Value = 0; }
  void SaveState(TQrWriter& w) override { w.WriteInteger("Value", Value); }
  void LoadState(TQrReader& r) override { Value = r.ReadInteger("Value", Value); }
  void SaveSettings(TQrWriter& w) override { w.WriteInteger("Setting", Setting); }
  void LoadSettings(TQrReader& r) override { Setting = r.ReadInteger("Setting", Setting); }
  int Value = 0, Setting = 0;
  std::vector<std::string>* Log;
};

// Device order is Processor, A, B. ActiveChanged counts notifications so the test can tell when
// one is actually sent.
class TBareMachine : public TMachine {
 public:
  explicit TBareMachine(std::vector<std::string>* log = nullptr) {
    Cpu = CreateDevice<TProcessorDevice>("Processor");
    A = CreateDevice<TCounterDevice>("A", log);
    B = CreateDevice<TCounterDevice>("B", log);
  }
  const char* ClassName() const override { return "TBareMachine"; }
  void ActiveChanged(bool active) override { ++Notifications; }
  TProcessorDevice* Cpu;
  TCounterDevice *A, *B;
  int Notifications = 0;
};
VARNIX_REGISTER_MACHINE(TBareMachine);
}  // namespace

TEST(ProcessorDevice, RollOverTacts) {
  struct Case {
    int32_t local, frame, left;
    int64_t global;
  } cases[] = {{70004, 70000, 4, 70000}, {140001, 70000, 1, 140000}, {69999, 70000, 69999, 0}, {5, 0, 5, 0},
               {5, -3, 5, 0}};
  for (auto& c : cases) {
    TProcessorDevice cpu(nullptr, "Processor");
    cpu.LocalTacts = c.local;
    cpu.RollOverTacts(c.frame);
    EXPECT_EQ(cpu.LocalTacts, c.left);
    EXPECT_EQ(cpu.GlobalTacts, c.global);
    EXPECT_EQ(cpu.TotalTacts(), c.local);
  }
}

TEST(ProcessorDevice, TimerElapsedSnapsToPeriod) {
  TProcessorDevice cpu(nullptr, "Processor");
  struct Step {
    int64_t total;
    int64_t period;
    bool fired;
    int64_t counter;
  } steps[] = {{2500, 1000, true, 2000}, {2999, 1000, false, 2000}, {3000, 1000, true, 3000},
               {9000, 0, false, 3000},   {9000, -5, false, 3000}};
  for (auto& s : steps) {
    cpu.GlobalTacts = s.total;
    cpu.LocalTacts = 0;
    EXPECT_EQ(cpu.TimerElapsed(0, s.period), s.fired) << s.total;
    EXPECT_EQ(cpu.TimerCounter[0], s.counter);
  }
}

TEST(Machine, StateSkipsDisabledDevicesButCountsThem) {
  TBareMachine machine;
  machine.A->Value = 11;
  machine.B->Value = 22;
  // B is disabled. It is left out of the saved text, yet DeviceCount stays 3 in both the Machine
  // and Devices groups. A's Setting is saved with the state too.
  machine.B->Enabled = false;
  machine.A->Setting = 5;
  machine.Cpu->LocalTacts = 123;
  TMemoryStream out;
  {
    TQrTextWriter writer(&out);
    machine.SaveState(writer);
  }
  std::string text = out.Text();
  EXPECT_NE(text.find("group Machine\r\n  DeviceCount = 3\r\n  group Processor\r\n    LocalTacts = 123\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("group B"), std::string::npos);
  EXPECT_NE(text.find("group Devices\r\n  DeviceCount = 3\r\n"), std::string::npos);

  TBareMachine fresh;
  fresh.B->Value = 7;
  fresh.B->Enabled = false;
  TMemoryStream in(out.Bytes());
  TQrGroupTextReader reader(&in);
  fresh.LoadState(reader);
  EXPECT_EQ(fresh.A->Value, 11);
  EXPECT_EQ(fresh.A->Setting, 5);
  // The fresh machine's B is disabled as well, so it keeps 7 instead of reading anything.
  EXPECT_EQ(fresh.B->Value, 7) << "a disabled device is not read";
  EXPECT_EQ(fresh.Cpu->LocalTacts, 123);
}

TEST(Machine, MissingDeviceGroupKeepsValues) {
  TBareMachine machine;
  machine.A->Value = 3;
  // The document has no group for A, so A keeps 3 while B reads 9.
  std::string doc = "group Machine\r\n  group B\r\n    Value = 9\r\n  end\r\nend\r\n";
  TMemoryStream in(doc.data(), doc.size());
  TQrGroupTextReader reader(&in);
  machine.LoadState(reader);
  EXPECT_EQ(machine.A->Value, 3);
  EXPECT_EQ(machine.B->Value, 9);
}

TEST(Machine, DevicesLeaveInCreationOrderAndFindByClass) {
  std::vector<std::string> order;
  {
    TBareMachine machine(&order);
    EXPECT_EQ(machine.DeviceCount(), 3);
    // FindDevice returns the first device of the class, here A, ahead of B.
    EXPECT_EQ(machine.FindDevice<TCounterDevice>(), machine.A);
    EXPECT_EQ(machine.FindDevice<TProcessorDevice>(), machine.Cpu);
    delete machine.A;  // a destroyed device leaves its machine's list
    EXPECT_EQ(machine.DeviceCount(), 2);
    order.clear();
  }
  // A was logged when it was deleted and then cleared, and the processor logs nothing, so the
  // machine's destruction logs only B.
  EXPECT_EQ(order, std::vector<std::string>({"B"}));
}

TEST(Machine, ActiveFrequencyAndStep) {
  TBareMachine machine;
  // The machine starts inactive, so setting false sends no notification, and the second true
  // repeats the current value.
  machine.SetActive(false);
  EXPECT_EQ(machine.Notifications, 0) << "the same value notifies nobody";
  machine.SetActive(true);
  machine.SetActive(true);
  EXPECT_EQ(machine.Notifications, 1);
  machine.SetFrequency(3494400);
  // Rejected values throw and leave the previous setting: the frequency stays 3494400 and the step
  // size stays at its default of 1.
  EXPECT_THROW(machine.SetFrequency(999), EEmulatorError);
  EXPECT_EQ(machine.Frequency(), 3494400);
  EXPECT_THROW(machine.SetStepTacts(0), EEmulatorError);
  EXPECT_EQ(machine.StepTacts(), 1);
}

TEST(MachineRegistry, FindsWithoutCaseAndResetsAfterConstruction) {
  // Class lookup ignores case, and an unknown name gives nullptr.
  const TMachineClass* c = FindMachineClass("tbaremachine");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FindMachineClass("TNoSuchMachine"), nullptr);
  auto machine = CreateMachine(*c);
  auto* bare = static_cast<TBareMachine*>(machine.get());
  EXPECT_TRUE(c->IsInstance(*machine));
  EXPECT_EQ(bare->A->Value, 0);
}
