// The widget tests need one application object for the whole run: the
// program's own, with the guard around every event.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host_tools/error_guard.h"
#include "tests/support/test_paths.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Also when the build lists the tests without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  if (qEnvironmentVariableIsEmpty("VARNIX_TEST_MACHINES")) qputenv("VARNIX_TEST_MACHINES", QByteArray("1"));
  // Machines are built only on their firmware, found as the core tests find it.
  if (qEnvironmentVariableIsEmpty("VARNIX_ROM_PATH")) qputenv("VARNIX_ROM_PATH", QByteArray::fromStdString(RomFolder()));
  TGuardedApplication application(argc, argv);
  // Windows that save at exit write into a folder of their own, not the user's.
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("VARNIX_HOME")) qputenv("VARNIX_HOME", home.path().toUtf8());
  return RUN_ALL_TESTS();
}
