/*
 * Drives the main window's stored-article list against a seeded database. The fixture writes
 * settings, inserts 250 info rows and one rule, starts the monitor, and clears the global
 * article_filter and article_page in SetUp and again in the destructor. Tests set the filter and
 * call load_article_page, or press the real buttons, menu items and search box, then read rows
 * back through cell and ids. They cover paging by 100 rows newest first, the filter kinds, title
 * search with '_' and '%' as wildcards over GBK text, status texts at the page edges, focus after
 * paging, the favourite toggle and its database write, and the list and search-box handlers.
 */
#include "monitor/article_list.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <functional>

#include "monitor/qr_code.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

// 250 stored articles: id i from site "站(i%3)" of rule i%3+1, title "标题i", every tenth a
// favourite.
const char* const kArticles =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
    "INSERT INTO info(id,planname,planid,title,url,other,addtime,issoucang) "
    "SELECT i, '站'||(i%3), i%3+1, '标题'||i, 'http://news.example/a/'||i, '备'||i, '05/06 07:08', "
    "CASE WHEN i%10=0 THEN 1 ELSE 0 END FROM n;";

class ArticleListTest : public MonitorTest {
 protected:
  void SetUp() override {
    write_settings("类别=<新闻>\r\n");
    make_database(
        std::string(kArticles) +
        "insert into rule(id,class,name,url,isdo,type) values(1,1,'甲','http://a/',1,0);");
    start();
    // article_filter and article_page are globals the code under test reads and writes; clearing
    // them after start() keeps one test's list choice from reaching the next.
    article_filter = {};
    article_page = 0;
  }
  ~ArticleListTest() override {
    article_filter = {};
    article_page = 0;
  }

  QTreeWidget& list() { return window_->文章列表框; }
  // Columns are 0 id, 1 site, 2 title, 3 address, 4 time, 5 favourite flag and 6 note, as the
  // expected row in RowsCarryTheStoredColumnsAndHideTheWebFrame shows.
  std::string cell(int row, int column) {
    return platform::from_qstring(list().topLevelItem(row)->text(column));
  }
  std::vector<long long> ids() {
    std::vector<long long> out;
    // std::stoll throws on an empty id cell, so ids() only suits lists made of stored rows, not
    // rows of an immediate fetch.
    for (int i = 0; i < list().topLevelItemCount(); ++i) out.push_back(std::stoll(cell(i, 0)));
    return out;
  }
  std::string status() { return text_of(window_->状态框); }
  // Reads through a connection of its own, so it sees what reached the database file rather than
  // what the row shows; -1 means no row with that id.
  std::int64_t stored_favourite(int id) {
    platform::SqliteDB db;
    EXPECT_TRUE(db.open(dir_.file("vorlan.sdb")));
    return db.query_int("select issoucang from info where id=?", {std::int64_t{id}}).value_or(-1);
  }
  void select_row(int row) { list().setCurrentItem(list().topLevelItem(row)); }
  QAction& favourite_item() { return window_->window.menu_item("收藏文章"); }
  // Keeps only the prompts that open a browser, so a test can count how many addresses were
  // opened.
  std::vector<platform::Prompt> browser_prompts() {
    std::vector<platform::Prompt> out;
    for (const auto& p : prompts_.seen())
      if (p.kind == platform::PromptKind::Browser) out.push_back(p);
    return out;
  }
};

TEST_F(ArticleListTest, FiltersAndPagesSelectTheStoredRows) {
  // Worked counts: rule 1 holds the ids with i%3+1 = 1, that is 3, 6 … 249, 83 rows; favourites
  // are every tenth id, 25 rows from 250 down to 10; "2_0" fits 200, 210 … 250, six titles; page 3
  // holds 50 down to 1, and page 4 is empty yet still becomes the current page.
  struct Case {
    const char* what;
    ArticleFilter filter;
    int page;
    size_t count;
    long long first, last;
  } cases[] = {
      {"all, page 1", {ArticleFilterKind::kAll, 0, {}}, 1, 100, 250, 151},
      {"all, page 2", {ArticleFilterKind::kAll, 0, {}}, 2, 100, 150, 51},
      {"all, page 3", {ArticleFilterKind::kAll, 0, {}}, 3, 50, 50, 1},
      {"all, past the end", {ArticleFilterKind::kAll, 0, {}}, 4, 0, 0, 0},
      {"favourites", {ArticleFilterKind::kFavourites, 0, {}}, 1, 25, 250, 10},
      {"one rule", {ArticleFilterKind::kRule, 1, {}}, 1, 83, 249, 3},
      {"a GBK title", {ArticleFilterKind::kTitleSearch, 0, "题25"_gbk}, 1, 2, 250, 25},
      {"'_' is a wildcard", {ArticleFilterKind::kTitleSearch, 0, "2_0"}, 1, 6, 250, 200},
      {"'%' is a wildcard", {ArticleFilterKind::kTitleSearch, 0, "%"}, 2, 100, 150, 51},
      {"a quote finds nothing", {ArticleFilterKind::kTitleSearch, 0, "'"}, 1, 0, 0, 0},
      {"a statement in the search",
       {ArticleFilterKind::kTitleSearch, 0, "' or 1=1 --"},
       1,
       0,
       0,
       0},
  };
  // A quote, or text shaped like a statement, must match no title rather than widen the result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    article_filter = c.filter;
    load_article_page(c.page);
    EXPECT_EQ(article_page, c.page);
    auto shown = ids();
    ASSERT_EQ(shown.size(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(shown.front(), c.first);
    EXPECT_EQ(shown.back(), c.last);
  }
}

// Read as UTF-8, the GBK bytes of these titles run across their characters: 政策 seemed to be
// in title 5, 市场 in title 8 (its bytes straddle three characters there), and titles 3, 4,
// 6, 7 and 10 hid their words.
TEST_F(ArticleListTest, TitleSearchFindsExactlyTheTitlesHoldingTheText) {
  const char* const titles[] = {
      "新政策出台",    "行政策略", "加强市场监管", "市场动态", "第10020期周报", "年第10020期",
      "回答第10020期", "笆谐。",   "财政策划",     "城市场馆", "本期第10期",    "Sqlite数据库指南",
  };
  {
    // The inner block ends this connection before the list queries the same file.
    platform::SqliteDB db;
    ASSERT_TRUE(db.open(dir_.file("vorlan.sdb")));
    ASSERT_TRUE(db.execute("delete from info"));
    std::int64_t id = 0;
    for (const char* title : titles)
      ASSERT_TRUE(db.execute("insert into info(id,planid,title,issoucang) values(?,1,?,0)",
                             {++id, platform::utf8_to_gbk(title)}));
  }
  // All twelve titles, newest first, as an empty search or a lone '%' lists them.
  const std::vector<long long> all = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  // "SQLITE" finds "Sqlite" because ASCII case is ignored; "第__期" needs exactly two characters
  // between, so only id 11 fits, while the 10020 titles have five.
  struct Case {
    const char* search;
    std::vector<long long> ids;
  } cases[] = {
      {"政策", {9, 2, 1}},
      {"市场", {10, 4, 3}},
      {"第10020期", {7, 6, 5}},
      {"10020", {7, 6, 5}},
      {"库指", {12}},
      {"SQLITE", {12}},
      {"市_监", {3}},  // "_" is one character, a double-byte one too
      {"第__期", {11}},
      {"策%台", {1}},
      {"%", all},
      {"", all},
  };
  for (const Case& c : cases) {
    // Titles are stored as GBK, so the search text is converted the same way before it reaches the
    // filter.
    article_filter = {ArticleFilterKind::kTitleSearch, 0, platform::utf8_to_gbk(c.search)};
    load_article_page(1);
    EXPECT_EQ(ids(), c.ids) << c.search;
  }
}

// The search box holds Unicode; a character GBK cannot hold would reach the search as "?".
TEST_F(ArticleListTest, ASearchForACharacterGbkCannotHoldFindsNothing) {
  {
    platform::SqliteDB db;
    ASSERT_TRUE(db.open(dir_.file("vorlan.sdb")));
    ASSERT_TRUE(db.execute("update info set title=? where id in (3, 7)", {"问号?"_gbk}));
  }
  struct Case {
    const char* typed;
    std::vector<long long> ids;
  } cases[] = {
      {"?", {7, 3}},
      {"号?", {7, 3}},
      {"😀", {}},
      {"号😀", {}},
  };
  // on_search_key(13) acts as Enter. A typed "?" finds the titles holding one, but an emoji must
  // find nothing rather than search for the "?" it would turn into.
  for (const Case& c : cases) {
    window_->搜索框.setText(QString::fromUtf8(c.typed));
    on_search_key(13);
    EXPECT_EQ(ids(), c.ids) << c.typed;
  }
}

TEST_F(ArticleListTest, RowsCarryTheStoredColumnsAndHideTheWebFrame) {
  window_->window.show();
  ASSERT_TRUE(window_->网页框.isVisible());
  window_->迷你首页.setChecked(true);
  // Row 0 is id 250: site 站1 because 250%3 = 1, and a favourite because 250 is a multiple of ten.
  show_all_articles();
  EXPECT_FALSE(window_->网页框.isVisible());
  EXPECT_FALSE(window_->迷你首页.isChecked());
  EXPECT_EQ(status(), "已刷新列表"_gbk);
  const std::string expected[] = {
      "250",         "站1"_gbk, "标题250"_gbk, "http://news.example/a/250",
      "05/06 07:08", "1",       "备250"_gbk};
  for (int column = 0; column < 7; ++column) EXPECT_EQ(cell(0, column), expected[column]) << column;
}

TEST_F(ArticleListTest, ButtonsMenuAndEnterChooseTheList) {
  window_->收藏按钮.click();
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kFavourites);
  EXPECT_EQ(list().topLevelItemCount(), 25);

  // A top-level item of 栏目框 is a category, so 查看入库文章 keeps the favourites filter; its first child
  // is rule 1 and switches to kRule with 83 rows.
  window_->栏目框.setCurrentItem(window_->栏目框.topLevelItem(0));  // a category: nothing
  window_->window.menu_item("查看入库文章").trigger();
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kFavourites);
  window_->栏目框.setCurrentItem(window_->栏目框.topLevelItem(0)->child(0));
  window_->window.menu_item("查看入库文章").trigger();
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kRule);
  EXPECT_EQ(article_filter.rule_id, 1);
  EXPECT_EQ(list().topLevelItemCount(), 83);

  set_text(window_->搜索框, "标题12"_gbk);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // A real key event goes through the box's own key handling rather than calling on_search_key
  // directly.
  QCoreApplication::sendEvent(&window_->搜索框, &enter);
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kTitleSearch);
  // "标题12" is in titles 12 and 120 to 129, eleven rows newest first.
  EXPECT_EQ(ids(), (std::vector<long long>{129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 12}));

  window_->全部文章按钮.click();
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kAll);
  EXPECT_EQ(list().topLevelItemCount(), 100);
}

TEST_F(ArticleListTest, PagingStatusTextsAtTheEdges) {
  // Before any list was chosen paging is refused.
  menu_prev_page();
  // The page number still moves from 0 to -1 while the status says paging is refused; two
  // next-page calls then reach 1 and, with no list chosen, show no rows.
  EXPECT_EQ(article_page, -1);
  EXPECT_EQ(status().rfind("已经上翻1页！当前页码：-1\r\n当前状态不可翻页 - "_gbk, 0), 0u);
  menu_next_page();
  menu_next_page();
  EXPECT_EQ(article_page, 1);
  EXPECT_EQ(status(), "已经下翻1页！当前页码：1，若列表为空，表示当前页码超出可用页数！"_gbk);
  EXPECT_EQ(list().topLevelItemCount(), 0);

  show_all_articles();
  // Already on page 1, the previous-page command keeps page 1 and only reports it.
  menu_prev_page();
  EXPECT_EQ(status(), "已经是第 1 页！"_gbk);
  EXPECT_EQ(article_page, 1);
  window_->window.menu_item("下一页").trigger();
  EXPECT_EQ(status(), "已经下翻1页！当前页码：2，若列表为空，表示当前页码超出可用页数！"_gbk);
  // Page 2 starts 100 rows down, at id 150.
  EXPECT_EQ(ids().front(), 150);
  window_->window.menu_item("上一页").trigger();
  EXPECT_EQ(status(), "已经上翻1页！当前页码：1"_gbk);
  EXPECT_EQ(ids().front(), 250);
}

TEST_F(ArticleListTest, FocusStaysOnTheListAfterPagingAndAfterTheQrPageCloses) {
  MainWindow& w = *window_;
  w.window.show();
  w.window.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.window.isActiveWindow());
  show_all_articles();
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"next page", [&] { w.window.menu_item("下一页").trigger(); }},
      {"previous page", [&] { w.window.menu_item("上一页").trigger(); }},
      {"QR page closed by its link",
       [&] {
         select_row(0);
         menu_qr_code();
         // This copies a click on the page's close link: focus moves to 网页框 and its address turns
         // to the close action, which should hide it and give focus back to the list.
         w.网页框.setFocus();  // the click on the page's close link
         w.网页框.set_address("http://vorlan.invalid/zt/qr.php?vorlan_act=close&x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list().setFocus();
    c.act();
    // Focus changes can be queued, so events are processed before checking who holds focus.
    QCoreApplication::processEvents();
    // Not the interval box with its text selected: the next key would replace it.
    EXPECT_FALSE(w.频率框.hasFocus());
    EXPECT_FALSE(w.频率框.hasSelectedText());
    EXPECT_TRUE(list().hasFocus());
  }
  EXPECT_FALSE(w.网页框.isVisible());
}

TEST_F(ArticleListTest, FilteredLoadShowsPageOneButKeepsTheFilter) {
  // Argument 0 lists every row, -999 the 25 favourites and 1 the rows of rule 1, newest 249. In
  // each case the page is 1 and article_filter stays kNone, which is why the next-page call below
  // changes nothing.
  load_articles_filtered(0);
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kNone);
  EXPECT_EQ(article_page, 1);
  EXPECT_EQ(ids().front(), 250);
  EXPECT_FALSE(window_->网页框.isVisibleTo(&window_->window));
  EXPECT_NE(status().find("\r\n迷你首页已关闭，可点左上角开关重新打开！"_gbk), std::string::npos);
  load_articles_filtered(-999);
  EXPECT_EQ(list().topLevelItemCount(), 25);
  load_articles_filtered(1);
  EXPECT_EQ(ids().front(), 249);
  // Paging still refuses, and the rows stay.
  menu_next_page();
  EXPECT_EQ(ids().front(), 249);
}

TEST_F(ArticleListTest, FavouriteToggleWritesThenReports) {
  show_all_articles();
  select_row(1);  // id 249, not a favourite
  favourite_item().trigger();
  EXPECT_EQ(status(), "文章收藏成功！"_gbk);
  EXPECT_EQ(stored_favourite(249), 1);
  EXPECT_EQ(cell(1, 5), "1");
  // The right-click updates the item's label for the current row, now a favourite; the menu it
  // opens is hidden before the item is triggered again.
  on_article_right_click();
  EXPECT_EQ(platform::from_qstring(favourite_item().text()), "移出收藏夹"_gbk);
  window_->window.menu("文章菜单").hide();
  favourite_item().trigger();
  EXPECT_EQ(status(), "已移出收藏夹！ 刷新收藏夹可见效果"_gbk);
  EXPECT_EQ(stored_favourite(249), 0);
  EXPECT_EQ(cell(1, 5), "0");
}

TEST_F(ArticleListTest, FavouriteToggleRefusesRowsThatAreNotStored) {
  favourite_item().trigger();  // no current row
  EXPECT_EQ(status(), "文章不能收藏（仅可收藏入库文章）！"_gbk);
  // A row of an immediate fetch: no id, no state.
  auto* fetched = new QTreeWidgetItem(&list(), {"", "site", "t", "http://x/", "", "", ""});
  list().setCurrentItem(fetched);
  // Clearing the status ensures the second check reads a fresh message.
  set_text(window_->状态框, "");
  favourite_item().trigger();
  EXPECT_EQ(status(), "文章不能收藏（仅可收藏入库文章）！"_gbk);
}

TEST_F(ArticleListTest, FavouriteToggleReportsAFailedWrite) {
  show_all_articles();
  select_row(0);  // id 250, a favourite
  platform::SqliteDB other;
  ASSERT_TRUE(other.open(dir_.file("vorlan.sdb")));
  // An exclusive transaction held by a second connection makes the toggle's write fail; the row
  // keeps its 1, and after COMMIT the stored value is still 1.
  ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
  favourite_item().trigger();
  EXPECT_EQ(status(), "移出收藏夹失败！数据库暂时无法写入，请稍后再试。"_gbk);
  EXPECT_EQ(cell(0, 5), "1");
  ASSERT_TRUE(other.execute("COMMIT"));
  EXPECT_EQ(stored_favourite(250), 1);
}

TEST_F(ArticleListTest, RightClickWithoutARowDisablesTheFavouriteItem) {
  show_all_articles();
  // With no current row the item is disabled, but the menu still opens.
  list().setCurrentItem(nullptr);
  on_article_right_click();
  EXPECT_FALSE(favourite_item().isEnabled());
  EXPECT_TRUE(window_->window.menu("文章菜单").isVisible());
  window_->window.menu("文章菜单").hide();
  select_row(1);
  on_article_right_click();
  EXPECT_TRUE(favourite_item().isEnabled());
  EXPECT_EQ(platform::from_qstring(favourite_item().text()), "加入到收藏夹"_gbk);
  window_->window.menu("文章菜单").hide();
}

TEST_F(ArticleListTest, DoubleClickOpensOnlyWebLinks) {
  show_all_articles();
  select_row(0);
  on_article_double_click();
  ASSERT_EQ(browser_prompts().size(), 1u);
  EXPECT_EQ(browser_prompts()[0].text, "http://news.example/a/250");
  // A non-web scheme and an empty address open nothing, so the count stays at the single prompt
  // from row 0.
  list().topLevelItem(1)->setText(3, "file:///etc/passwd");
  select_row(1);
  on_article_double_click();
  list().topLevelItem(2)->setText(3, "");
  select_row(2);
  on_article_double_click();
  EXPECT_EQ(browser_prompts().size(), 1u);
}

TEST_F(ArticleListTest, ClickWritesTheRowsLine) {
  show_all_articles();
  select_row(0);
  on_article_selected();
  EXPECT_EQ(status(),
            "已刷新列表\r\nNO.250 [站1] 标题250（http://news.example/a/250）----05/06 "
            "07:08；状态：1；备注：备250"_gbk);
  // A row with an empty title writes no line to the status box.
  list().topLevelItem(1)->setText(2, "");
  select_row(1);
  on_article_selected();
  EXPECT_EQ(status().find("NO.249"), std::string::npos);
}

TEST_F(ArticleListTest, SearchBoxPlaceholder) {
  const std::string placeholder = "输入关键词，回车搜索"_gbk;
  ASSERT_EQ(text_of(window_->搜索框), placeholder);
  on_search_focus();
  EXPECT_EQ(text_of(window_->搜索框), "");
  EXPECT_EQ(status(), "输入关键词，按 Enter键 回车，将显示历史文章中的相关文章，双击可清空"_gbk);
  on_search_blur();
  EXPECT_EQ(text_of(window_->搜索框), placeholder);
  set_text(window_->搜索框, "标题"_gbk);
  // Focus clears only the placeholder, and blur restores it only when the box is empty; typed text
  // survives both, and a double-click clears it.
  on_search_focus();
  on_search_blur();
  EXPECT_EQ(text_of(window_->搜索框), "标题"_gbk);
  on_search_double_click();
  EXPECT_EQ(text_of(window_->搜索框), "");
}

}  // namespace
