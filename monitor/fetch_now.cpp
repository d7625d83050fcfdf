#include "monitor/fetch_now.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/fetch_now.h"
#include "engine/rule_table.h"
#include "monitor/article_list.h"
#include "monitor/category_tree.h"
#include "monitor/main_window.h"
#include "monitor/row_style.h"
#include "monitor/status_log.h"
#include "monitor/web_frame.h"
#include "platform/text.h"
#include "platform/threads.h"

int fetch_now_poll_ms = 1000;

namespace {

constexpr int kPollsPerAttempt = 5;
constexpr int kAttempts = 2;

// True while a fetch is being watched: a second double-click then is not a second fetch.
bool watching = false;

// One look: waits up to fetch_now_poll_ms while the window keeps working, ending early when
// the worker has finished. False when the main window went away or the program is ending.
bool look_at(const FetchNowAttempt& attempt) {
  QElapsedTimer waited;
  waited.start();
  while (!attempt.finished() && waited.elapsed() < fetch_now_poll_ms) {
    if (!platform::delay_with_events(std::min<long long>(20, fetch_now_poll_ms - waited.elapsed())))
      return false;
    if (!main_window) return false;
  }
  return true;
}

// The rows of the first attempt that finished in time with rows; none after two attempts
// without. nullopt when the main window went away.
std::optional<std::vector<FetchedArticle>> watch_attempts(std::int64_t rule_id) {
  for (int attempt_no = 1; attempt_no <= kAttempts; ++attempt_no) {
    FetchNowAttempt attempt(rule_id);
    for (int poll = 1; poll <= kPollsPerAttempt && !attempt.finished(); ++poll)
      if (!look_at(attempt)) return std::nullopt;
    // The worker's last texts may still wait in the queue; lines written here come after them.
    QCoreApplication::processEvents();
    if (!main_window) return std::nullopt;
    std::vector<FetchedArticle> rows = attempt.rows();
    if (!rows.empty()) return rows;
    // Leaving the scope gives the worker up: it is asked to stop and its results are dropped.
    if (attempt_no < kAttempts) append_log("正在重试一次.."_gbk);
  }
  return std::vector<FetchedArticle>{};
}

void fill_fetched_rows(QTreeWidget& list, const std::vector<FetchedArticle>& rows) {
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const FetchedArticle& row : rows) {
    // Columns "ID" and "状态" stay empty: the article is not stored.
    auto* item = new QTreeWidgetItem;
    item->setText(1, platform::to_qstring(row.site));
    item->setText(2, platform::to_qstring(row.title));
    item->setText(3, platform::to_qstring(row.link));
    item->setText(4, platform::to_qstring(row.added));
    item->setText(6, platform::to_qstring(row.spare));
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(4, Qt::AlignCenter);
    items.append(item);
  }
  list.addTopLevelItems(items);
}

}  // namespace

void on_tree_selection_fetch_now() {
  if (watching || !main_window) return;
  MainWindow& w = *main_window;
  QTreeWidgetItem* item = w.栏目框.currentItem();
  // A category item (no parent) has no page of its own.
  if (!item || !item->parent()) return;
  const std::int64_t rule_id = tree_item_data(item);
  if (!rule_row(rule_id)) return;
  // The item may be gone when the tree is rebuilt during the waits; its text is kept now.
  const std::string item_text = platform::from_qstring(item->text(0));
  watching = true;

  append_log("正在从网站实时获取新文章.."_gbk);
  // The fetched rows are not stored: paging must not replace them until another list is chosen.
  article_filter = {};
  show_web_frame({}, 0);
  w.文章列表框.clear();
  w.文章列表框.setVisible(false);
  QCoreApplication::processEvents();

  std::optional<std::vector<FetchedArticle>> rows = watch_attempts(rule_id);
  watching = false;
  if (!rows || !main_window) return;
  fill_fetched_rows(main_window->文章列表框, *rows);
  append_log(item_text + " 获取 实时文章 完毕（文章不写数据库）！"_gbk);
  register_row_colours(main_window->文章列表框, row_colour_a, row_colour_b);
  main_window->文章列表框.setVisible(true);
}

void bind_fetch_now() {
  QObject::connect(&main_window->栏目框, &QTreeWidget::itemDoubleClicked,
                   [] { on_tree_selection_fetch_now(); });
}
