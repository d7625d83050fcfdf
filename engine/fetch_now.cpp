/*
 * Runs the immediate fetch of one rule. fetch_rule_now_worker fetches, tidies, cuts and matches
 * the page, reporting each step, and FetchNowAttempt runs it on a thread of its own that shares an
 * Outcome with the attempt. The caller polls finished() and then reads rows(); dropping the
 * attempt only asks the thread to stop, and the shared Outcome stays valid for whatever the thread
 * still writes.
 */
#include "engine/fetch_now.h"

#include <mutex>

#include "engine/page_steps.h"
#include "engine/pattern.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/text.h"
#include "platform/time_text.h"

std::vector<FetchedArticle> fetch_rule_now_worker(std::int64_t rule_id) {
  // An unknown id gives a row of empty texts.
  const RuleRow row = rule_row(rule_id).value_or(RuleRow{});
  report_progress("\r\n正在 采集源码"_gbk);
  // One request only: the caller makes a second attempt when this one finds nothing.
  std::string page = fetch_rule_page(rule_id, row[kRuleUrl], row[kRuleUa], row[kRuleCode] == "1");
  if (platform::stop_requested()) return {};
  report_progress("、整理源码"_gbk);
  page = tidy_source(page);
  report_progress("、取有效源码"_gbk);
  // The stored markers whatever the list mode: the fetch shows the region as the rule sets it.
  if (row[kRuleBefore] != "NULL" && row[kRuleAfter] != "NULL")
    page = text_between(page, row[kRuleBefore], row[kRuleAfter]);
  if (page.empty()) {
    report_progress("\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"_gbk);
    return {};
  }

  report_progress("、匹配文章"_gbk);
  Regex pattern;
  pattern.compile(row[kRuleRegular]);
  const std::vector<SearchResult> matches = pattern.search_all(page);
  report_progress(" 取到 "_gbk + std::to_string(matches.size()) + " 篇新文章"_gbk);
  if (matches.empty()) return {};

  // One time text for every row of this fetch.
  const std::string added = platform::format_now();
  // The bracketed names of the link template, taken out once for all matches.
  const std::vector<std::string> placeholders = extract_all_between(row[kRuleBuquan], "[", "]");
  const long long title_group = platform::to_int(row[kRuleTindex]);
  const long long spare_group = platform::to_int(row[kRuleOindex]);
  std::vector<FetchedArticle> rows;
  rows.reserve(matches.size());
  // Rows follow match order, which is page order.
  for (const SearchResult& m : matches)
    rows.push_back({row[kRuleName], m.text(page, title_group),
                    build_link(row[kRuleBuquan], placeholders, m, page), added,
                    m.text(page, spare_group)});
  return rows;
}

struct FetchNowAttempt::Outcome {
  std::mutex mutex;
  bool finished = false;
  std::vector<FetchedArticle> rows;
};

FetchNowAttempt::FetchNowAttempt(std::int64_t rule_id) : outcome_(std::make_shared<Outcome>()) {
  // The worker keeps its own share of the outcome: it may outlive the attempt.
  thread_ = platform::start_thread(
      [outcome = outcome_, rule_id](int) {
        std::vector<FetchedArticle> rows = fetch_rule_now_worker(rule_id);
        std::lock_guard lock(outcome->mutex);
        // rows and finished are set in one locked step, so a reader sees either no result or the
        // whole one.
        outcome->rows = std::move(rows);
        outcome->finished = true;
      },
      0);
}

FetchNowAttempt::~FetchNowAttempt() {
  // Does not join: the destructor returns at once and the thread ends when it notices the request.
  thread_.request_stop();
}

bool FetchNowAttempt::finished() const {
  std::lock_guard lock(outcome_->mutex);
  return outcome_->finished;
}

std::vector<FetchedArticle> FetchNowAttempt::rows() const {
  std::lock_guard lock(outcome_->mutex);
  // A copy is returned under the lock, so the caller may read it while the thread is still alive.
  return outcome_->finished ? outcome_->rows : std::vector<FetchedArticle>{};
}
