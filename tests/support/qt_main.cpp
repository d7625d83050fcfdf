// The main of the test programs without windows: a QCoreApplication exists for all tests, so
// that event loops and the user-interface thread behave as in the programs.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
