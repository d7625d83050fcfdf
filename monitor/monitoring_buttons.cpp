#include "monitor/monitoring_buttons.h"

#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <utility>

#include "engine/keyword_filter.h"
#include "monitor/article_list.h"
#include "monitor/category_tree.h"
#include "monitor/main_window.h"
#include "monitor/new_article_alert.h"
#include "monitor/new_articles_popup.h"
#include "monitor/settings.h"
#include "platform/prompt.h"
#include "platform/status_sink.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

platform::ThreadHandle monitor_thread;

namespace {

// How long a stop waits for the monitoring thread to finish its current step.
constexpr int kStopWaitMs = 3000;

void add_rules_of(const QTreeWidgetItem* item, int depth, int queue_mode,
                  std::vector<std::int64_t>& queue) {
  // Depth 1 holds the categories; every item below is a rule.
  if (depth > 1) {
    const bool ticked = item->checkState(0) == Qt::Checked;
    if (queue_mode == kAllOnce || ticked == (queue_mode == kTickedRepeat))
      queue.push_back(tree_item_data(item));
  }
  for (int i = 0; i < item->childCount(); ++i)
    add_rules_of(item->child(i), depth + 1, queue_mode, queue);
}

}  // namespace

std::vector<std::int64_t> build_monitor_queue(int queue_mode) {
  std::vector<std::int64_t> queue;
  const QTreeWidget& tree = main_window->栏目框;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    add_rules_of(tree.topLevelItem(i), 1, queue_mode, queue);
  return queue;
}

MonitorJob make_monitor_job(int queue_mode) {
  MonitorJob job;
  job.queue_mode = queue_mode;
  job.queue = build_monitor_queue(queue_mode);
  job.interval_ms = monitor_interval_ms(text_of(main_window->频率框));
  job.alert = {alert_condition, include_keywords};
  job.raise_alert = [] { raise_new_article_alert(1); };
  // In line with the texts the run posts: the next cycle's first lines are not emptied away.
  job.before_next_cycle = [status_box = QPointer<QPlainTextEdit>(&main_window->状态框)] {
    platform::ui::post_set_text(status_box, "");
  };
  return job;
}

void on_run_button() {
  MainWindow& w = *main_window;
  if (platform::to_int(text_of(w.频率框)) < 10) {
    platform::message_box("监控频率不能低于 10 秒"_gbk);
    set_text(w.频率框, "10");
    return;
  }
  if (text_of(w.运行) == "监控勾选"_gbk) {
    w.运行.setEnabled(false);
    set_text(w.运行, "停止监控"_gbk);
    w.网页框.set_address("");
    w.网页框.setVisible(false);
    load_articles_filtered(0);
    preload_popup_window();
    monitor_thread = start_monitor_thread(make_monitor_job(kTickedRepeat));
    w.运行.setEnabled(true);
    ensure_alert_sound_file();
    return;
  }
  set_text(w.运行, "监控勾选"_gbk);
  // The thread ends its transfer or pause at once and stores nothing more; the window keeps
  // working while it is waited for.
  platform::ThreadHandle stopping = std::exchange(monitor_thread, {});
  stopping.request_stop();
  stopping.join(kStopWaitMs);
}

void on_extract_all() {
  preload_popup_window();
  const bool idle = text_of(main_window->运行) == "监控勾选"_gbk;
  start_monitor_thread(make_monitor_job(idle ? kAllOnce : kUntickedOnce));
}

void bind_monitoring_buttons() {
  MainWindow& w = *main_window;
  QObject::connect(&w.运行, &QPushButton::clicked, on_run_button);
  QObject::connect(&w.一键提取, &QPushButton::clicked, on_extract_all);
  QPointer<QPlainTextEdit> status_box(&w.状态框);
  platform::set_status_sink(
      [status_box](const std::string& text) { platform::ui::post_append_text(status_box, text); });
}

void end_monitoring() {
  monitor_thread = {};
  platform::set_status_sink({});
  set_keyword_settings({});
}
