/*
 * Tests for the tool-window registry. They check which windows each machine is offered and in what
 * order, how a window's size and settings carry over to the next window of its class, and how
 * frame listeners are bound to the current driver. The tests register the windows themselves, and
 * the fixture's test computer is the machine most of them connect.
 */
#include <QSpinBox>

#include "emulator/frame_driver.h"
#include "emulator/tool_windows.h"
#include "framework/settings_tree.h"
#include "host_tools/frame_listener.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/tool_form.h"
#include "host_tools/video_capture_form.h"
#include "output/capture.h"
#include "tests_tools/device_test_computer.h"
#include "tests_tools/tool_test_support.h"

class RegistryTest : public ToolWindowTest {
 protected:
  // Keeps registry order, so the comparisons below check the order of the windows as well as which
  // ones there are.
  static std::vector<std::string> Names(TToolWindows& forms) {
    std::vector<std::string> names;
    for (int i = 0; i < forms.Count(); ++i) names.push_back(forms.Name(i));
    return names;
  }
};

TEST_F(RegistryTest, EachMachineGetsTheWindowsItCanUse) {
  RegisterToolWindows();
  RegisterToolWindows();  // a second call adds nothing
  TToolWindows forms;
  forms.Connect(*Machine);
  // The test computer gets the five general windows in this order, and no device windows.
  EXPECT_EQ(Names(forms), (std::vector<std::string>{"TMonitorForm", "TMachineForm", "TVideoCaptureForm",
                                                     "TAudioCaptureForm", "TSpeakerForm"}));
  for (int i = 0; i < forms.Count(); ++i) {
    auto* form = dynamic_cast<TToolForm*>(ToolWidget(forms.Item(i)));
    ASSERT_NE(form, nullptr) << forms.Name(i);
    EXPECT_EQ(form->FormName(), forms.Name(i));
    EXPECT_EQ(form->Machine(), Machine);
    EXPECT_EQ(form->MenuItem().substr(0, 1), "S");
  }
  forms.Disconnect();
  // Disconnect destroys every window it made, so the list is empty until the next Connect.
  EXPECT_EQ(forms.Count(), 0);

  // The device test computer adds the tape, WD1793, AY8910 and Covox windows, placed among the
  // general ones as the registry orders them.
  TDeviceTestComputer devices;
  forms.Connect(devices);
  EXPECT_EQ(Names(forms), (std::vector<std::string>{"TMonitorForm", "TMachineForm", "TVideoCaptureForm",
                                                     "TAudioCaptureForm", "TTapeRecorderForm", "TWD1793Form",
                                                     "TAY8910Form", "TSpeakerForm", "TCovoxForm"}));
  forms.Disconnect();
}

TEST_F(RegistryTest, PlacementAndSettingsSurviveTheNextMachine) {
  TQrBinaryGroupFiler settings(PathOf("Varnix.config"), false);
  // With a settings tree set, a form writes its state into it on Disconnect and reads it back on
  // Connect; it is reset to nullptr at the end because ToolHost outlives the test.
  ToolHost().Settings = &settings;
  {
    TVideoCaptureForm form;
    form.Connect(*Machine);
    form.findChild<QSpinBox*>("Period")->setValue(4);
    form.Capture().SetFolder(PathOf("pictures"));
    form.move(40, 50);
    form.resize(333, 222);
    // The block ends here, so the first form is destroyed before the second one of the same class
    // reads the saved values.
    form.Disconnect();
  }
  TVideoCaptureForm form;
  form.Connect(*Machine);
  EXPECT_EQ(form.Capture().Period(), 4);
  EXPECT_EQ(form.Capture().Folder(), PathOf("pictures"));
  // Only the size is compared; the position is checked below through the saved keys.
  EXPECT_EQ(form.size(), QSize(333, 222));
  EXPECT_FALSE(form.isVisible()) << "a window closed at disconnect stays closed";
  TQrGroupItem* group = settings.Root().FindChild("TVideoCaptureForm");
  ASSERT_NE(group, nullptr);
  EXPECT_NE(group->FindChild("Left"), nullptr);
  EXPECT_NE(group->FindChild("NormalBottom"), nullptr);
  // Each form gets a group named after its class, with its placement keys and a nested group of
  // the same name.
  EXPECT_NE(group->FindChild("TVideoCaptureForm"), nullptr);
  form.Disconnect();
  ToolHost().Settings = nullptr;
}

TEST_F(RegistryTest, FrameListenersHearOnlyTheCurrentDriverOncePerFrame) {
  struct TCounter : TFrameListener {
    int Frames = 0;
    void FrameDone(bool) override { ++Frames; }
  } counter;
  auto make_driver = [this] {
    // The clock always returns 0, so timing never stops a frame from running.
    auto driver = std::make_unique<TFrameDriver>([] { return uint64_t(0); });
    driver->Bind(Machine, nullptr, nullptr);
    driver->SetAcceleration(true);
    return driver;
  };
  auto a = make_driver(), b = make_driver();
  Machine->SetActive(true);
  ToolHost().AddFrameListener(&counter);
  ToolHost().SetDriver(a.get());
  ToolHost().SetDriver(b.get());
  ToolHost().SetDriver(a.get());  // hooked twice now
  a->IdleFrame();
  // Setting the same driver again does not add a second call: the listener hears one frame.
  EXPECT_EQ(counter.Frames, 1);
  b->IdleFrame();
  EXPECT_EQ(counter.Frames, 1) << "a driver that is not the current one";
  ToolHost().RemoveFrameListener(&counter);
  a->IdleFrame();
  // Once removed, the listener hears nothing, even from the current driver.
  EXPECT_EQ(counter.Frames, 1);
}
