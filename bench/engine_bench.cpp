// The per-page work of a monitoring run (tidy, region cut, matching) against one plain pass
// over the same bytes, the count by link on `info` tables of growing size, and the cookie merge
// under a flood of cookies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/database.h"
#include "engine/page_steps.h"
#include "engine/pattern.h"
#include "engine/text_helpers.h"
#include "platform/http_cookies.h"
#include "platform/text.h"

namespace {

const char* const kPattern = "<li><a href=\"/a/(\\d*)\">(.*?)</a><span>(.*?)</span></li>";

// A list page of about `size` bytes: a head, then list items with GBK titles and line breaks.
std::string list_page(size_t size) {
  std::string page = "<html>\r\n<head><title>list</title></head>\r\n<body>\r\n";
  page += std::string(2000, ' ') + "<ul class=\"list\">\r\n";
  const std::string title = "\xD0\xC2\xCE\xC5\xB1\xEA\xCC\xE2 title ";
  for (int id = 1; page.size() < size; ++id)
    page += "\t<li><a href=\"/a/" + std::to_string(id) + "\">" + title + std::to_string(id) +
            "</a><span>2024-01-01</span></li>\r\n";
  return page + "</ul>\r\n</body></html>";
}

void set_bytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_PlainPass(benchmark::State& state) {
  const std::string page = list_page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // One copy that looks at every byte: the floor for any per-page step.
    std::string copy;
    copy.reserve(page.size());
    for (char c : page)
      if (c != '\0') copy.push_back(c);
    benchmark::DoNotOptimize(copy.data());
  }
  set_bytes(state, page.size());
}

void BM_Tidy(benchmark::State& state) {
  const std::string page = list_page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tidy_source(page));
  set_bytes(state, page.size());
}

void BM_RegionCut(benchmark::State& state) {
  const std::string page = tidy_source(list_page(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(text_between(page, "<ul class=\"list\">", "</ul>"));
  set_bytes(state, page.size());
}

void BM_Match(benchmark::State& state) {
  const std::string page = tidy_source(list_page(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    Regex re;
    re.compile(kPattern);
    benchmark::DoNotOptimize(re.search_all(page));
  }
  set_bytes(state, page.size());
}

void BM_WholePage(benchmark::State& state) {
  const std::string page = list_page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string region = text_between(tidy_source(page), "<ul class=\"list\">", "</ul>");
    Regex re;
    re.compile(kPattern);
    benchmark::DoNotOptimize(re.search_all(region));
  }
  set_bytes(state, page.size());
}

std::string schema() {
  std::ifstream in(VORLAN_SCHEMA);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An `info` table of `rows` articles with distinct links, in a temporary file.
class InfoTable {
 public:
  explicit InfoTable(int64_t rows) {
    char name[] = "/tmp/engine_bench_XXXXXX";
    dir_ = mkdtemp(name);
    main_db.open(dir_ + "/vorlan.sdb", true);
    main_db.execute(schema());
    main_db.execute("BEGIN");
    for (int64_t i = 0; i < rows; ++i)
      main_db.execute(
          "insert into info(planname,planid,title,url,other,addtime,issoucang) "
          "values('r',1,'t',?,'','1/1 0:00',0)",
          {"http://site/a/" + std::to_string(i)});
    main_db.execute("COMMIT");
  }
  ~InfoTable() {
    main_db.close();
    std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_;
};

void BM_CountByLink(benchmark::State& state) {
  InfoTable table(state.range(0));
  int64_t i = 0;
  for (auto _ : state) {
    // Half the links are stored, half are new: both outcomes of the test.
    benchmark::DoNotOptimize(info_db("http://site/a/" + std::to_string(i++ * 2), true));
  }
}

}  // namespace

// The cookies of a response that sets n of them, extracted and merged into a full cookie: the
// time per cookie stays flat as n grows.
void BM_CookieFlood(benchmark::State& state) {
  std::string headers, cookie;
  for (int i = 0; i < state.range(0); ++i)
    headers += "Set-Cookie: n" + std::to_string(i) + "=value; path=/\r\n";
  for (int i = 0; i < 50; ++i) cookie += (i ? "; o" : "o") + std::to_string(i) + "=value";
  for (auto _ : state) {
    std::string merged = cookie;
    std::string returned = platform::returned_cookies_from(headers);
    platform::merge_cookies(merged, returned);
    benchmark::DoNotOptimize(merged.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_PlainPass)->Arg(50 << 10)->Arg(200 << 10)->Arg(1 << 20);
BENCHMARK(BM_Tidy)->Arg(50 << 10)->Arg(200 << 10)->Arg(1 << 20);
BENCHMARK(BM_RegionCut)->Arg(50 << 10)->Arg(200 << 10)->Arg(1 << 20);
BENCHMARK(BM_Match)->Arg(50 << 10)->Arg(200 << 10)->Arg(1 << 20);
BENCHMARK(BM_WholePage)->Arg(50 << 10)->Arg(200 << 10)->Arg(1 << 20);
BENCHMARK(BM_CountByLink)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CookieFlood)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
