// The main of the test programs with windows: a QApplication exists for all tests (offscreen),
// so that widgets, event loops and the user-interface thread behave as in the programs.
#include <gtest/gtest.h>

#include "platform/ui/design_look.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The windows under test get the locale and the metrics the programs give them.
  platform::ui::Application app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
