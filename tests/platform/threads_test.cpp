#include "platform/threads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>

using namespace platform;
using namespace std::chrono;

TEST(Threads, RoutineGetsItsArgumentAndJoins) {
  std::atomic<int> seen{0};
  ThreadHandle h = start_thread([&](int n) { seen = n; }, 42);
  ASSERT_TRUE(h.join(5000));
  EXPECT_EQ(seen, 42);
  EXPECT_FALSE(h.running());
}

TEST(Threads, StopRequestEndsAWorkersWaitPromptly) {
  std::atomic<bool> completed{true};
  ThreadHandle h = start_thread([&](int) { completed = delay_with_events(60000); }, 0);
  auto start = steady_clock::now();
  h.request_stop();
  ASSERT_TRUE(h.join(5000));
  EXPECT_FALSE(completed);
  EXPECT_LT(steady_clock::now() - start, seconds(5));
}

TEST(Threads, WaitOnTheUserInterfaceThreadKeepsEventsFlowing) {
  ASSERT_TRUE(is_ui_thread());
  bool fired = false;
  QTimer::singleShot(10, [&] { fired = true; });
  EXPECT_TRUE(delay_with_events(100));
  EXPECT_TRUE(fired);
}

TEST(Threads, WorkerCallsReachTheUserInterfaceThreadWhileItJoins) {
  // The worker blocks on a call that only the user-interface thread can answer; the join
  // keeps processing events, so both finish.
  std::atomic<bool> answered_on_ui{false};
  ThreadHandle h = start_thread([&](int) { ui_call([&] { answered_on_ui = is_ui_thread(); }); }, 0);
  ASSERT_TRUE(h.join(5000));
  EXPECT_TRUE(answered_on_ui);
}

TEST(Threads, StopAllStopsEveryWorker) {
  std::atomic<int> ended{0};
  for (int i = 0; i < 3; ++i)
    start_thread(
        [&](int) {
          while (delay_with_events(10)) {
          }
          ++ended;
        },
        i);
  EXPECT_TRUE(stop_all_threads(5000));
  EXPECT_EQ(ended, 3);
}

TEST(Threads, WaitsOnTheUserInterfaceThreadEndAtOnceWhileTheApplicationQuits) {
  // The first wait is cut short by the quit; the later ones must not wait at all, or a loop
  // that polls would never end.
  bool first = true;
  bool later = true;
  milliseconds took{-1};
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    auto start = steady_clock::now();
    first = delay_with_events(60000);
    later = true;
    for (int i = 0; i < 1000; ++i) later = delay_with_events(60000) && later;
    took = duration_cast<milliseconds>(steady_clock::now() - start);
  });
  QCoreApplication::exec();
  EXPECT_FALSE(first);
  EXPECT_FALSE(later);
  EXPECT_GE(took.count(), 0);
  EXPECT_LT(took, seconds(5));
  // Past the quit, waits work again.
  EXPECT_TRUE(delay_with_events(1));
}

TEST(Threads, AJoinOnTheUserInterfaceThreadStopsTheWorkerOnceTheApplicationQuits) {
  // A window waiting on a worker (a page that never comes) must not hold the program's end up
  // until the worker gives up by itself; the worker's last call on the window thread is still
  // answered.
  std::atomic<bool> completed{true};
  std::atomic<bool> answered{false};
  bool joined = false;
  QTimer::singleShot(0, [&] {
    ThreadHandle h = start_thread(
        [&](int) {
          completed = delay_with_events(20000);
          ui_call([&] { answered = true; });
        },
        0);
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    joined = h.join(30000);
  });
  QCoreApplication::exec();
  EXPECT_TRUE(joined);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(answered);
}
