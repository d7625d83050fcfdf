#include "engine/monitor_loop.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/alert_batch.h"
#include "engine/fetch_ahead.h"
#include "engine/monitor_rule.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

// Jobs handed over by the user-interface thread, until their thread takes them.
std::mutex jobs_mutex;
std::map<int, MonitorJob> jobs;
int last_job_key = 0;

MonitorJob take_job(int key) {
  std::lock_guard lock(jobs_mutex);
  auto it = jobs.find(key);
  if (it == jobs.end()) return {};
  MonitorJob job = std::move(it->second);
  jobs.erase(it);
  return job;
}

// Pages fetched at once ahead of the rule being run, per monitoring thread: with pages that
// take a fifth of a second, a cycle of 200 rules takes about four seconds. Few enough for any
// one site.
constexpr int kFetchAhead = 10;

}  // namespace

std::int64_t monitor_interval_ms(std::string_view seconds_text) {
  // In 64 bits: the largest number of seconds the box can hold still gives a long pause.
  return static_cast<std::int64_t>(platform::to_int(seconds_text)) * 1000;
}

platform::ThreadHandle start_monitor_thread(MonitorJob job) {
  int key;
  {
    std::lock_guard lock(jobs_mutex);
    key = ++last_job_key;
    jobs.emplace(key, std::move(job));
  }
  return platform::start_thread(monitor_thread_entry, key);
}

void monitor_thread_entry(int job_key) {
  run_monitor_queue(take_job(job_key));
}

bool alert_due(const AlertSettings& settings) {
  if (settings.alert_condition >= 2) {
    take_alert_batch();
    return false;
  }
  bool due = false;
  with_alert_batch([&](AlertBatch& batch) {
    if (!batch.new_since_alert) return;
    if (settings.alert_condition == 0) batch.alert_now = true;
    if (settings.alert_condition == 1 && !batch.alert_now) {
      for (const std::string& keyword : settings.include_keywords) {
        if (platform::find_text(batch.alert_titles, keyword, 1, true) > 0) {
          batch.alert_now = true;
          break;
        }
      }
    }
    due = batch.alert_now;
    batch.alert_now = false;
  });
  return due;
}

void run_monitor_queue(const MonitorJob& job) {
  if (job.queue.empty()) {
    platform::message_box("执行队列为空！"_gbk);
    return;
  }
  for (;;) {
    {
      FetchAhead ahead(job.queue, kFetchAhead);
      for (size_t i = 0; i < job.queue.size(); ++i) {
        if (platform::stop_requested()) return;
        FetchAhead::Turn turn = ahead.take(i);
        if (!turn.run_lock) return;
        if (turn.fetched_ahead)
          monitor_rule(job.queue[i], [&ahead, i] { return ahead.page(i); });
        else
          monitor_rule(job.queue[i]);
      }
    }
    // A stopped cycle raises nothing: what it stored waits for the next alert.
    if (platform::stop_requested()) return;
    if (alert_due(job.alert) && job.raise_alert) job.raise_alert();
    if (job.queue_mode != kTickedRepeat) return;
    if (!platform::delay_with_events(job.interval_ms)) return;
    if (job.before_next_cycle) job.before_next_cycle();
  }
}
