#include "platform/threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct WorkerState {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool finished = false;
  std::thread thread;
};

namespace {

thread_local WorkerState* current_worker = nullptr;

std::mutex registry_mutex;
std::vector<std::weak_ptr<WorkerState>> registry;

using Clock = std::chrono::steady_clock;

}  // namespace

bool is_ui_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

ThreadHandle start_thread(std::function<void(int)> routine, int argument) {
  auto state = std::make_shared<WorkerState>();
  {
    std::lock_guard lock(registry_mutex);
    std::erase_if(registry, [](const std::weak_ptr<WorkerState>& w) { return w.expired(); });
    registry.push_back(state);
  }
  // The thread keeps its state alive until it has finished.
  state->thread = std::thread([state, routine = std::move(routine), argument] {
    current_worker = state.get();
    routine(argument);
    current_worker = nullptr;
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->changed.notify_all();
  });
  state->thread.detach();
  return ThreadHandle(state);
}

bool ThreadHandle::running() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return !state_->finished;
}

void ThreadHandle::request_stop() const {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->stop = true;
  state_->changed.notify_all();
}

bool ThreadHandle::join(int timeout_ms) const {
  if (!state_) return true;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  auto expired = [&] { return timeout_ms >= 0 && Clock::now() >= deadline; };
  if (is_ui_thread()) {
    // Keep the window alive: a worker may be waiting for the user-interface thread. Once the
    // application quits, what the worker would bring is of no use: it is asked to stop, so
    // that the program ends without waiting for it to give up by itself.
    while (running()) {
      if (expired()) return false;
      if (!delay_with_events(5)) {
        request_stop();
        // A quitting application's loops end at once: events are handled here instead.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, std::chrono::milliseconds(5),
                                 [&] { return state_->finished; });
      }
    }
    return true;
  }
  std::unique_lock lock(state_->mutex);
  if (timeout_ms < 0) {
    state_->changed.wait(lock, [&] { return state_->finished; });
    return true;
  }
  return state_->changed.wait_until(lock, deadline, [&] { return state_->finished; });
}

bool stop_requested() {
  if (!current_worker) return false;
  std::lock_guard lock(current_worker->mutex);
  return current_worker->stop;
}

bool delay_with_events(long long ms) {
  if (is_ui_thread()) {
    // Only the application's quitting ends the loop before its own timer does; once it is
    // quitting, every loop ends at once, so the caller must not wait again. The timer lives
    // on this frame: a wait that ends early leaves nothing behind.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool elapsed = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      elapsed = true;
      loop.quit();
    });
    timer.start(std::chrono::milliseconds(std::max(ms, 0LL)));
    loop.exec();
    return elapsed;
  }
  if (current_worker) {
    std::unique_lock lock(current_worker->mutex);
    return !current_worker->changed.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0LL)),
                                             [] { return current_worker->stop; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0LL)));
  return true;
}

bool stop_all_threads(int timeout_ms) {
  std::vector<ThreadHandle> handles;
  {
    std::lock_guard lock(registry_mutex);
    for (auto& weak : registry)
      if (auto state = weak.lock()) handles.emplace_back(state);
  }
  for (auto& h : handles) h.request_stop();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool all = true;
  for (auto& h : handles) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    all = h.join(static_cast<int>(std::max<long long>(left.count(), 0))) && all;
  }
  return all;
}

void ui_post(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || is_ui_thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void ui_call(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || is_ui_thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

}  // namespace platform
