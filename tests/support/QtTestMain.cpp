#include <gtest/gtest.h>

#include <QApplication>

// The main of every widget test program: real widgets need one QApplication, and they run
// under the offscreen platform whatever display the caller has.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
