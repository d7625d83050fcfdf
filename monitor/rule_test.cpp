#include "monitor/rule_test.h"

#include <QPointer>

#include <memory>

#include "engine/page_steps.h"
#include "engine/pattern.h"
#include "engine/text_helpers.h"
#include "monitor/options_window.h"
#include "monitor/rule_editor.h"
#include "platform/http_wininet.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

constexpr int kColumnWidth = 80;
// The user waits at the window for the test: a short limit for the whole request, a shorter
// one for each phase.
constexpr long kTestRequestMs = 15000;
constexpr long kTestPhaseMs = 10000;

// Set while a test waits for its page: a second click meanwhile starts no second test.
bool test_running = false;

// What a test is run with. Its result belongs to these fields only.
struct TestFields {
  bool page_is_gbk;
  std::string url, cookie, ua;
  bool region;
  std::string start, end;
  std::string typed_pattern;
  bool pasted;
  int rule_loads;
  bool operator==(const TestFields&) const = default;
};

TestFields fields_of(OptionsWindow& w) {
  return {w.gbk.isChecked(),        text_of(w.编辑框_网址), text_of(w.cookie框), text_of(w.ua框),
          w.区域开关.isChecked(),   text_of(w.采集前),      text_of(w.采集后),   text_of(w.正则框),
          w.调试框源码.isChecked(), editor_loads()};
}

void say(const std::string& text, const std::string& title = {}, int flags = 0) {
  platform::ui::message_box(text, title, flags, &options_window().window);
}

struct TestPage {
  std::string body;
  std::string failure;  // the status text of a failed request, else empty
};

// Fetches the page on a worker; the window keeps answering while it waits.
TestPage fetch_test_page(const std::string& url, const std::string& cookie, const std::string& ua) {
  auto page = std::make_shared<TestPage>();
  platform::ThreadHandle worker = platform::start_thread(
      [page, url, cookie, ua](int) {
        platform::WinInetParams request;
        // A copy: the cookies the site returns are not kept.
        request.cookie = cookie;
        request.extra_headers = "User-Agent: " + ua;
        request.connect_timeout_ms = kTestPhaseMs;
        request.transfer_timeout_ms = kTestPhaseMs;
        request.total_timeout_ms = kTestRequestMs;
        page->body = platform::wininet_request(url, request);
        page->failure = platform::http_failure_text(request.failure, request.failed_host);
      },
      0);
  // The request ends by its own deadline; the margin only guards against a worker that
  // does not.
  if (!worker.join(kTestRequestMs + 5000)) {
    worker.request_stop();
    worker.join();
  }
  return *page;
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
  if (test_running) return;
  OptionsWindow& w = options_window();
  // The fields as they were when the button was clicked: the window goes on answering while
  // the page is fetched.
  const TestFields fields = fields_of(w);
  const std::string pattern = placeholders_to_regex(fields.typed_pattern);

  std::string source, failure;
  if (fields.pasted) {
    source = text_of(w.测试编辑框);
  } else {
    test_running = true;
    QPointer<QWidget> window(&w.window);
    TestPage page = fetch_test_page(fields.url, fields.cookie, fields.ua);
    test_running = false;
    // A result that came after the window was closed, another rule was loaded or a field was
    // changed would vouch for a rule that was never tested: it is dropped.
    if (!window || !window->isVisible() || fields_of(options_window()) != fields) return;
    source = fields.page_is_gbk ? platform::to_text(page.body)
                                : platform::utf8_to_gbk(platform::to_text(page.body));
    failure = page.failure;
  }
  source = tidy_source(source);
  if (fields.region) source = text_between(source, fields.start, fields.end);
  if (source.empty()) {
    std::string text = "出错！截取源码为空，请检查方案的采集区域！"_gbk;
    if (!failure.empty()) text += "\r\n\r\n" + failure;
    say(text);
    return;
  }
  if (!fields.pasted) set_text(w.测试编辑框, source);
  if (fields.typed_pattern == pattern_hint_text) {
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
