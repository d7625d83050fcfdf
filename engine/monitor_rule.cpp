#include "engine/monitor_rule.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/alert_batch.h"
#include "engine/article_store.h"
#include "engine/database.h"
#include "engine/keyword_filter.h"
#include "engine/page_steps.h"
#include "engine/pattern.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/time_text.h"

using platform::format_now;

namespace {

// Cuts the page to the rule's region, moved by last run's newest title. Sets by_link when
// articles must be told new by their links.
std::string cut_region(const std::string& page, const RuleRow& row, int mode, bool& by_link) {
  const std::string& start = row[kRuleBefore];
  const std::string& end = row[kRuleAfter];
  const std::string& marker = row[kRuleArttile];
  by_link = mode == kUnordered;
  if (start == "NULL" || end == "NULL") {
    by_link = true;
    return page;
  }
  std::string region = text_between(page, start, end);
  if (mode != kCompareId && !marker.empty()) {
    // The marker counts only inside the region: a copy of the title elsewhere on the page
    // must not move the region's ends.
    long at = platform::find_text(region, marker);
    if (at < 0) {
      by_link = true;
      report_progress("源码中末发现最后文章标记！已启用URL对比模式"_gbk);
    } else if (mode == kNewestLast) {
      region.erase(0, static_cast<size_t>(at - 1) + marker.size());
    } else {
      region.resize(static_cast<size_t>(at - 1));
    }
  }
  return mode == kUnordered ? page : region;
}

}  // namespace

void monitor_rule(std::int64_t r,
                  const std::function<std::optional<FetchedPage>()>& fetched_ahead) {
  const std::string id_text = std::to_string(r);
  report_progress("\r\n开始提取 方案"_gbk + id_text + " 的新文章 ---- "_gbk + format_now());
  // An id that was never loaded runs like a rule with every text empty: there is no page.
  const RuleRow row = rule_row(r).value_or(RuleRow{});
  const bool gbk = row[kRuleCode] == "1";
  const int mode = platform::to_int(row[kRuleType]);
  const std::int64_t last_id = platform::to_int64(row[kRuleLastid]);
  std::int64_t largest_id = last_id;

  report_progress("\r\n正在 采集源码"_gbk);
  std::string page;
  if (fetched_ahead) {
    std::optional<FetchedPage> fetched = fetched_ahead();
    if (!fetched) return;  // asked to stop while it came
    if (!fetched->failure_line.empty()) report_progress(fetched->failure_line);
    page = std::move(fetched->page);
  } else {
    page = fetch_rule_page(r, row[kRuleUrl], row[kRuleUa], gbk);
  }
  if (page.empty() && !platform::stop_requested()) {
    report_progress("、重试中.."_gbk);
    page = fetch_rule_page(r, row[kRuleUrl], row[kRuleUa], gbk);
  }
  // Asked to stop during a request: the empty page is no news about the site.
  if (platform::stop_requested()) return;
  report_progress("、整理源码"_gbk);
  page = tidy_source(page);
  report_progress("、取有效源码"_gbk);
  bool by_link = false;
  page = cut_region(page, row, mode, by_link);
  if (page.empty()) {
    report_progress("\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"_gbk);
    return;
  }

  report_progress("、匹配文章"_gbk);
  Regex pattern;
  pattern.compile(row[kRuleRegular]);
  const std::vector<SearchResult> matches = pattern.search_all(page);
  const size_t n = matches.size();
  report_progress(" 取到 "_gbk + std::to_string(n) + " 篇新文章"_gbk);

  if (n > 0) {
    const std::vector<std::string> placeholders = extract_all_between(row[kRuleBuquan], "[", "]");
    const KeywordSettings keywords = keyword_settings();
    const long long title_group = platform::to_int(row[kRuleTindex]);
    const long long id_group = platform::to_int(row[kRuleUindex]);
    const long long other_group = platform::to_int(row[kRuleOindex]);
    // The newest article marks where the next run starts: the top one, or the bottom one
    // when the list runs oldest first.
    const size_t marker_index = mode == kNewestLast ? n - 1 : 0;
    std::string marker_link;
    bool marker_stored = false;

    std::vector<StoredArticle> stored;
    std::unordered_set<std::string> links_this_run;  // cleaned, not yet in `info`
    AlertBatch found;
    for (size_t i = n; i-- > 0;) {
      const SearchResult& m = matches[i];
      std::string link = build_link(row[kRuleBuquan], placeholders, m, page);
      if (i == marker_index) marker_link = link;
      bool is_new = true;
      if (mode == kCompareId) {
        std::int64_t id = platform::to_int64(m.text(page, id_group));
        is_new = id > last_id;
        if (is_new && id > largest_id) largest_id = id;
      } else if (by_link) {
        // Links are stored cleaned, so they are looked up cleaned.
        std::string clean = sanitize_title(link);
        is_new = !links_this_run.contains(clean) && info_db(clean, true) == 0;
      }
      if (!is_new) continue;
      std::string title = m.text(page, title_group);
      StoreDecision decision = store_test(title, keywords);
      if (!decision.store) continue;
      found.alert_now = found.alert_now || decision.alert_now;
      found.alert_titles += "\r\n" + title;
      found.alert_mail_text += "\r\n" + title + "："_gbk + link;
      StoredArticle article{sanitize_title(title), sanitize_title(link), m.text(page, other_group)};
      found.alert_popup_items +=
          "<li><a target='_blank' href='" + article.url + "'>" + article.title + "</a></li>";
      links_this_run.insert(article.url);
      stored.push_back(std::move(article));
      if (i == marker_index) marker_stored = true;
      if (platform::stop_requested()) return;  // store nothing
    }

    if (!stored.empty()) {
      RuleMarker marker{matches[marker_index].text(page, title_group),
                        marker_stored ? sanitize_title(marker_link) : marker_link, format_now(),
                        largest_id};
      std::string error;
      if (store_run(r, row[kRuleName], stored, format_now(), marker, error)) {
        set_rule_cell(r, kRuleArttile, marker.arttile);
        set_rule_cell(r, kRuleLastid, std::to_string(largest_id));
        with_alert_batch([&](AlertBatch& batch) {
          batch.new_since_alert = true;
          batch.alert_now = batch.alert_now || found.alert_now;
          batch.alert_titles += found.alert_titles;
          batch.alert_mail_text += found.alert_mail_text;
          batch.alert_popup_items += found.alert_popup_items;
        });
      } else if (!platform::stop_requested()) {
        report_progress("\r\n新文章入库失败："_gbk + error);
      } else {
        return;
      }
    }
  }
  report_progress("\r\n任务"_gbk + id_text + "已结束----"_gbk + format_now());
}
