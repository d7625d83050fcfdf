// The monitoring loop: a monitoring thread runs its queue of rules once, or cycle after cycle
// with a pause between cycles, and after each cycle decides whether to raise the alert.
//
// Everything a thread needs from the windows (its queue from the category tree, the interval,
// the alert settings) is read on the user-interface thread before the thread starts and handed
// over as a MonitorJob: a monitoring thread never reads a widget.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads.h"

// What a monitoring thread runs and how often.
enum QueueMode : int {
  kUntickedOnce = 0,  // the rules not ticked in the tree, one cycle
  kTickedRepeat = 1,  // the ticked rules, cycle after cycle until stopped
  kAllOnce = 2,       // every rule, one cycle
};

struct AlertSettings {
  int alert_condition = 0;  // 0 any stored article, 1 only include keywords, 2 never
  std::vector<std::string> include_keywords;
};

struct MonitorJob {
  int queue_mode = kTickedRepeat;
  std::vector<std::int64_t> queue;  // rule ids, in the order of the tree
  std::int64_t interval_ms = 0;     // the pause between two cycles of kTickedRepeat
  AlertSettings alert;
  // Raises the alert of a cycle; runs on the monitoring thread.
  std::function<void()> raise_alert;
  // Runs after the pause, before the next cycle (the status box is emptied there).
  std::function<void()> before_next_cycle;
};

// The pause between cycles in milliseconds for the frequency box's text (seconds).
std::int64_t monitor_interval_ms(std::string_view seconds_text);

// Starts a monitoring thread on the job.
platform::ThreadHandle start_monitor_thread(MonitorJob job);

// The routine of a monitoring thread: runs the job handed over under `job_key`.
void monitor_thread_entry(int job_key);

// Runs the queue: an empty one is only reported. Each rule runs alone (a run of the same rule
// on another monitoring thread is waited for), so two threads never store one article twice.
// Returns when its cycles are done or its thread is asked to stop.
void run_monitor_queue(const MonitorJob& job);

// The alert decision after a cycle. Due only when something was stored since the last alert
// and the condition is below 2: with condition 0 always, with condition 1 when an include
// keyword was found in a stored title (when it was stored, or now in all titles since the last
// alert, ASCII letter case ignored). Clears the include-keyword flag. With condition 2 the
// batch is emptied, since nothing would ever read it.
bool alert_due(const AlertSettings& settings);
