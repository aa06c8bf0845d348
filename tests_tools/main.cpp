// Widget tests run without a display: Qt's offscreen platform, also when
// ctest lists the tests. The application is the program's own, with the
// guard around every event.
#include <QApplication>
#include <gtest/gtest.h>

#include "host_tools/error_guard.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("VARNIX_TEST_MACHINES")) qputenv("VARNIX_TEST_MACHINES", "1");
  TGuardedApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
