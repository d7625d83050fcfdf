// Monitoring against sites that misbehave, served on 127.0.0.1: each failed request says why on
// a status line of its own, memory and time stay bounded, and the next rule of the queue runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/monitor_loop.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/http.h"
#include "platform/text.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_server.h"

using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct HostileCase {
  const char* name;
  Reply reply;
  bool tls;            // a TLS site whose certificate nobody trusts
  bool closed;         // nothing listens at the address
  const char* reason;  // UTF-8
};

class HostileSite : public test_support::EngineTest,
                    public testing::WithParamInterface<HostileCase> {
 protected:
  void add_rule(int id, const std::string& url) {
    ASSERT_TRUE(main_db.execute(
        "insert into rule values(?,1,'0','List',?,'','Agent',NULL,NULL,NULL,"
        "'http://site/a/[1]',?,'<ul>','</ul>',2,1,0,1,NULL,0)",
        {std::int64_t{id}, url, placeholders_to_regex("<li><a href=\"/a/[int]\">[var]</a></li>")}));
  }
};

TEST_P(HostileSite, FailureIsToldOncePerRequestAndTheQueueGoesOn) {
  const HostileCase& c = GetParam();
  HttpServer hostile([&](const ReceivedRequest&) { return c.reply; }, c.tls);
  add_rule(1, c.closed ? "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/"
                       : hostile.url("/list"));
  add_rule(2, server_.url("/list"));
  load_rule_table();
  serve("<ul><li><a href=\"/a/1\">One</a></li><li><a href=\"/a/2\">Two</a></li></ul>");

  MonitorJob job;
  job.queue_mode = kAllOnce;
  job.queue = {1, 2};
  const auto start = std::chrono::steady_clock::now();
  run_monitor_queue(job);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  // The first request and its retry each say why they failed; the site is named, nothing else.
  const std::string line = "\r\n请求失败："_gbk + platform::utf8_to_gbk(c.reason) + " (127.0.0.1)";
  EXPECT_EQ(count_of(status(), line), 2u) << platform::gbk_to_utf8(status());
  EXPECT_EQ(count_of(status(), "\r\n截取源码为空"_gbk), 1u);
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Two", "One"}));
}

// An endless body that announces more than the cap: the cap ends it at the headers, before the
// rule's time limit can, however slowly the body would come.
Reply endless() {
  Reply r;
  r.endless = true;
  r.header_lines = {"Content-Length: " + std::to_string(platform::kHttpMaxResponseBytes + 1)};
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSite,
    testing::Values(HostileCase{"EndlessBody", endless(), false, false, "页面过大，已停止接收"},
                    HostileCase{"SelfSignedCertificate", Reply{200, {}, "<ul></ul>"}, true, false,
                                "证书校验失败"},
                    HostileCase{"RedirectToAnotherScheme",
                                Reply{302, {"Location: file:///etc/passwd"}, ""}, false, false,
                                "重定向到不支持的协议"},
                    HostileCase{"RefusedPort", Reply{}, false, true, "连接被拒绝"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
