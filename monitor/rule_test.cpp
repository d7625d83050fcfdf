#include "monitor/rule_test.h"

#include "engine/page_steps.h"
#include "engine/pattern.h"
#include "engine/text_helpers.h"
#include "monitor/options_window.h"
#include "platform/http_wininet.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

constexpr int kColumnWidth = 80;

void say(const std::string& text, const std::string& title = {}, int flags = 0) {
  platform::message_box(text, title, flags, &options_window().window);
}

}  // namespace

void on_rule_test_button() {
  OptionsWindow& w = options_window();
  if (text_of(w.正则框).empty()) {
    say("正则匹配规则不能为空!"_gbk, {}, platform::kIconError);
    return;
  }
  if (w.区域开关.isChecked() && (text_of(w.采集前).empty() || text_of(w.采集后).empty())) {
    say("已启用 列表区域 功能，采集区域的 开始与结束标记 不能为空!"_gbk, {}, platform::kIconError);
    return;
  }
  run_rule_test();
}

void run_rule_test() {
  OptionsWindow& w = options_window();
  const bool page_is_gbk = w.gbk.isChecked();
  const std::string typed_pattern = text_of(w.正则框);
  const std::string pattern = placeholders_to_regex(typed_pattern);
  const bool pasted = w.调试框源码.isChecked();

  std::string source;
  if (pasted) {
    source = text_of(w.测试编辑框);
  } else {
    platform::WinInetParams request;
    // A copy: the cookies the site returns are not kept.
    request.cookie = text_of(w.cookie框);
    request.extra_headers = "User-Agent: " + text_of(w.ua框);
    std::string body = platform::wininet_request(text_of(w.编辑框_网址), request);
    source = page_is_gbk ? platform::to_text(body) : platform::utf8_to_gbk(platform::to_text(body));
  }
  source = tidy_source(source);
  if (w.区域开关.isChecked()) source = text_between(source, text_of(w.采集前), text_of(w.采集后));
  if (source.empty()) {
    say("出错！截取源码为空，请检查方案的采集区域！"_gbk);
    return;
  }
  if (!pasted) set_text(w.测试编辑框, source);
  if (typed_pattern == pattern_hint_text) {
    say("网站处理后的源码已显示在右下框，请据此写匹配规则。\r\n\r\n若源码乱码，请变更gbk编码状态！"_gbk,
        "填写提示"_gbk);
    return;
  }

  Regex regex;
  regex.compile(pattern);
  const std::vector<SearchResult> matches = regex.search_all(source);
  set_text(w.测试编辑框, source);
  QTreeWidget& grid = w.测试列表框;
  grid.clear();
  grid.setColumnCount(0);
  if (matches.empty()) {
    say("匹配结果为0,请检查匹配规则!"_gbk);
    return;
  }
  w.按钮_保存配置.setEnabled(true);
  w.分组框1.setEnabled(true);
  const int groups = regex.group_count();
  QStringList titles;
  for (int k = 0; k <= groups; ++k) titles << platform::to_qstring("索引 "_gbk + std::to_string(k));
  grid.setHeaderLabels(titles);
  for (int k = 0; k <= groups; ++k) grid.setColumnWidth(k, kColumnWidth);
  for (const SearchResult& match : matches) {
    auto* row = new QTreeWidgetItem(&grid);
    for (int k = 0; k <= groups; ++k) row->setText(k, platform::to_qstring(match.text(source, k)));
  }
  say("成功取到　"_gbk + std::to_string(matches.size()) + "条文章！"_gbk);
}

void bind_rule_test() {
  OptionsWindow& w = options_window();
  QObject::connect(&w.按钮_测试配置, &QPushButton::clicked, &w.window, on_rule_test_button);
}
