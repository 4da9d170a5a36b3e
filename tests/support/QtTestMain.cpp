#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// The main of every widget test program: real widgets need one QApplication, and they run
// under the offscreen platform whatever display the caller has. The user's own settings
// (a stored window size, a shortcut) never reach a test, and no test writes to them: each run
// has a settings folder of its own, which a test may still point elsewhere.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
