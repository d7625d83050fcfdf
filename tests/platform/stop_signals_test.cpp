// The end signals reach the program as a call on its user-interface thread.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/threads.h"

namespace {

TEST(StopSignals, EachCallsTheHandlerOnTheWindowThreadWhateverThreadItHits) {
  // Per call, whether it ran on the user-interface thread. The handler stays for the process.
  static std::vector<bool> calls;
  platform::on_stop_signals([] { calls.push_back(platform::is_ui_thread()); });
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    calls.clear();
    // Raised on a worker: the handler runs there, the call on the window thread.
    platform::ThreadHandle worker = platform::start_thread([signal](int) { raise(signal); }, 0);
    ASSERT_TRUE(worker.join(5000));
    for (int i = 0; i < 100 && calls.empty(); ++i) platform::delay_with_events(10);
    EXPECT_EQ(calls, std::vector<bool>{true}) << signal;
  }
}

}  // namespace
