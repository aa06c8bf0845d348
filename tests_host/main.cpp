// The widget tests need one QApplication for the whole run.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Also when the build lists the tests without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  QApplication application(argc, argv);
  // Windows that save at exit write into a folder of their own, not the user's.
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("VARNIX_HOME")) qputenv("VARNIX_HOME", home.path().toUtf8());
  return RUN_ALL_TESTS();
}
