// Monitoring cycles against a loopback site: the first fill of a queue of new rules, then
// cycles in which every list page has two new articles at its top. Reports wall time, CPU per
// rule (the whole process: monitoring thread and the status box on the window thread) and the
// peak resident memory.
//
// The site runs in a child process so that its CPU is not counted. Each answer can be held
// back by a fixed latency, as a distant site would.
//
//   monitor_cycle_bench [--rules N] [--cycles N] [--latency-ms N]
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/database.h"
#include "engine/monitor_loop.h"
#include "engine/rule_table.h"
#include "platform/status_sink.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/support/http_server.h"

namespace {

constexpr int kArticles = 50;
constexpr int kNewPerCycle = 2;

// ---- the site ----------------------------------------------------------------------------

// List page `list` as it reads at its k-th request: 50 articles, the newest on top, each
// request two newer than the one before. About 59 KB of GBK text.
std::string list_page(int list, int k) {
  static const std::string filler = [] {
    std::string f;
    // "新闻摘要" and "内容" in GBK, repeated to about a kilobyte per article.
    while (f.size() < 1000) f += "\xD0\xC2\xCE\xC5\xD5\xAA\xD2\xAA \xC4\xDA\xC8\xDD ";
    return f;
  }();
  std::string page = "<html>\r\n<head><title>list</title></head>\r\n<body>\r\n<div class=\"nav\">" +
                     std::string(1500, ' ') + "</div>\r\n<ul class=\"list\">\r\n";
  const int top = kNewPerCycle * k + kArticles - 1;
  for (int id = top; id > top - kArticles; --id) {
    std::string ids = std::to_string(list) + "-" + std::to_string(id);
    page += "\t<li><a href=\"/a/" + std::to_string(list) + "/" + std::to_string(id) +
            "\">\xB1\xEA\xCC\xE2 " + ids + "</a><span>2024-01-01</span><p>" + filler +
            "</p></li>\r\n";
  }
  return page + "</ul>\r\n</body></html>\r\n";
}

std::atomic<int> request_counts[100000];

void answer_connection(int fd, int latency_ms) {
  std::string data;
  char buffer[65536];
  for (;;) {
    size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos) {
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      data.append(buffer, static_cast<size_t>(got));
      continue;
    }
    std::string head = data.substr(0, end);
    data.erase(0, end + 4);
    // GET /list/N HTTP/1.1
    int list = std::atoi(head.c_str() + head.find("/list/") + 6);
    int k = request_counts[list % 100000]++;
    if (latency_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latency_ms));
    std::string body = list_page(list, k);
    std::string out =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n"
        "Set-Cookie: seen=" +
        std::to_string(k) + "; path=/\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < out.size()) {
      ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (sent < out.size()) break;
  }
  close(fd);
}

[[noreturn]] void serve(int listener, int latency_ms) {
  for (;;) {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread(answer_connection, fd, latency_ms).detach();
  }
}

// Starts the site in a child process; returns its port.
int start_site(int latency_ms, pid_t& child) {
  int port = 0;
  const int fd = test_support::listen_on_loopback(port);
  child = fork();
  if (child == 0) serve(fd, latency_ms);
  close(fd);
  return port;
}

// ---- the monitor -------------------------------------------------------------------------

std::string schema() {
  std::ifstream in(VORLAN_SCHEMA);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void add_rules(int rules, int port) {
  main_db.execute("BEGIN");
  for (int r = 1; r <= rules; ++r)
    main_db.execute(
        "insert into rule values(?,1,'1',?,?,?,'Mozilla/5.0',NULL,NULL,NULL,?,?,"
        "'<ul class=\"list\">','</ul>',2,1,0,1,NULL,0)",
        {std::int64_t{r}, "list " + std::to_string(r),
         "http://127.0.0.1:" + std::to_string(port) + "/list/" + std::to_string(r),
         "sid=" + std::to_string(r), "http://site/a/" + std::to_string(r) + "/[1]",
         "<li><a href=\"/a/\\d+/(\\d+)\">(.*?)</a>"});
  main_db.execute("COMMIT");
  load_rule_table();
}

struct Usage {
  double wall_s;
  double cpu_s;
};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One cycle of the whole queue on a monitoring thread, the window thread idling in its event
// loop as in the program.
Usage run_cycle(const std::vector<std::int64_t>& queue) {
  MonitorJob job;
  job.queue_mode = kAllOnce;
  job.queue = queue;
  const auto start = std::chrono::steady_clock::now();
  const double cpu = cpu_seconds();
  platform::ThreadHandle thread = start_monitor_thread(std::move(job));
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (!thread.running()) loop.quit();
  });
  check.start(10);
  loop.exec();
  Usage used{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
             cpu_seconds() - cpu};
  platform::delay_with_events(100);  // the last status texts go in
  return used;
}

void report(const char* what, const Usage& u, int rules) {
  std::printf("%-12s wall %8.3f s   CPU %8.3f s   CPU per rule %7.3f ms\n", what, u.wall_s, u.cpu_s,
              u.cpu_s * 1000 / rules);
}

}  // namespace

int main(int argc, char** argv) {
  int rules = 200, cycles = 3, latency_ms = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rules")) rules = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--cycles")) cycles = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--latency-ms")) latency_ms = std::atoi(argv[i + 1]);
  }
  pid_t site = 0;
  const int port = start_site(latency_ms, site);

  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QPlainTextEdit box;
  box.resize(600, 200);
  box.show();
  QPointer<QPlainTextEdit> status_box(&box);
  platform::set_status_sink(
      [status_box](const std::string& text) { platform::ui::post_append_text(status_box, text); });

  char name[] = "/tmp/monitor_cycle_bench_XXXXXX";
  const std::string dir = mkdtemp(name);
  {
    platform::SqliteDB db;
    db.open(dir + "/vorlan.sdb", true);
    db.execute(schema());
  }
  open_main_db(dir + "/vorlan.sdb");
  add_rules(rules, port);
  std::vector<std::int64_t> queue;
  for (int r = 1; r <= rules; ++r) queue.push_back(r);

  std::printf("%d rules, %d articles a page, %d new a cycle, %d ms added per response\n", rules,
              kArticles, kNewPerCycle, latency_ms);
  report("first fill", run_cycle(queue), rules);
  Usage total{0, 0};
  for (int c = 1; c <= cycles; ++c) {
    box.clear();
    Usage u = run_cycle(queue);
    report(("cycle " + std::to_string(c)).c_str(), u, rules);
    total.wall_s += u.wall_s;
    total.cpu_s += u.cpu_s;
  }
  if (cycles > 0) {
    total.wall_s /= cycles;
    total.cpu_s /= cycles;
    report("cycle mean", total, rules);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak memory  %ld KB\n", u.ru_maxrss);
  std::printf("articles stored %lld\n",
              static_cast<long long>(main_db.query_int("select count(*) from info").value_or(0)));

  platform::set_status_sink({});
  main_db.close();
  std::filesystem::remove_all(dir);
  kill(site, SIGTERM);
  waitpid(site, nullptr, 0);
  return 0;
}
