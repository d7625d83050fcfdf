#include "monitor/program_exit.h"

#include <QApplication>

#include "monitor/main_window.h"
#include "platform/threads.h"
#include "platform/ui/window.h"

void on_close_button() {
  // Workers are asked to stop and waited for; their last queued status lines are still shown.
  platform::stop_all_threads(kStopWaitMs);
  platform::delay_with_events(200);
  main_window->window.close();
}

void on_main_closed() {
  // Every other window goes with the main window.
  platform::ui::hide_windows(main_window ? &main_window->window : nullptr);
  QApplication::quit();
}

void menu_exit() {
  // To the user the program ends at once; behind the hidden windows the workers finish their
  // current step before the connections close.
  platform::ui::end_all_event_loops();
}
