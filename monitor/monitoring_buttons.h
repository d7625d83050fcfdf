// The two monitoring buttons of the main window: 运行 starts and stops continuous monitoring of
// the ticked rules, 一键提取 runs one cycle at once. The queue, the interval and the alert
// settings are read here, on the user-interface thread, and handed to the monitoring thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/monitor_loop.h"
#include "platform/threads.h"

// The continuous monitoring thread; empty while monitoring is idle.
extern platform::ThreadHandle monitor_thread;

void on_run_button();
void on_extract_all();

// The rule ids of the category tree for a queue mode, in tree order: the ticked rules, the
// unticked ones, or all.
std::vector<std::int64_t> build_monitor_queue(int queue_mode);
// Everything a monitoring thread of that mode needs, read from the window and the settings.
MonitorJob make_monitor_job(int queue_mode);

// Connects the buttons and sends the engine's progress texts to the status box; called once
// when the main window is built.
void bind_monitoring_buttons();
// Program exit, after every worker has ended: forgets the thread and the status box.
void end_monitoring();
