// Worker threads, cooperative stop and the wait that keeps the calling thread responsive.
//
// A worker is started with a routine and one integer. It is never killed: a stop request is
// seen by every wait (delay_with_events), by HTTP transfers and wherever the routine asks
// stop_requested(). The user-interface thread is the thread that created the QApplication.
#pragma once

#include <functional>
#include <memory>

namespace platform {

struct WorkerState;

class ThreadHandle {
 public:
  ThreadHandle() = default;
  explicit ThreadHandle(std::shared_ptr<WorkerState> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  bool running() const;
  void request_stop() const;
  // Waits until the routine has returned, at most timeout_ms (negative: without limit). On the
  // user-interface thread events keep being processed meanwhile. True when it has ended.
  bool join(int timeout_ms = -1) const;

 private:
  std::shared_ptr<WorkerState> state_;
};

ThreadHandle start_thread(std::function<void(int)> routine, int argument);

// True inside a worker whose stop was requested.
bool stop_requested();

// Waits `ms` milliseconds. On the user-interface thread it runs a nested event loop and
// returns early when the application is quitting; on a worker it returns early when a stop is
// requested. False when it returned early (a loop that polls must then end), true after a
// full wait.
bool delay_with_events(long long ms);

bool is_ui_thread();

// Asks every running worker to stop and waits for them, at most timeout_ms in all. True when
// none is left running.
bool stop_all_threads(int timeout_ms);

// Runs fn on the user-interface thread: in order, without waiting for it (post), or waiting
// until it has run (call). Without an application, or on that thread, fn runs
// at once.
void ui_post(std::function<void()> fn);
void ui_call(const std::function<void()>& fn);

}  // namespace platform
