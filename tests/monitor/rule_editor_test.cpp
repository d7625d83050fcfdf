// The rule editor of the options window and its rule test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "monitor/rule_editor.h"
#include "monitor/rule_list.h"
#include "monitor/rule_rows.h"
#include "monitor/rule_test.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/options_fixture.h"
#include "tests/support/http_server.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

// Rule 7 fills every field and has type 8, while rule 8 has the text NULL as its start marker. The
// stored pattern uses (\\d*) and (.*?), which the editor shows as [int] and [var].
const char* const kRule =
    "insert into rule(id,class,code,name,url,cookie,ua,buquan,regular,before,after,tindex,uindex,"
    "oindex,isdo,type) values(7,2,0,'甲','http://a.test/l','c=1','MyAgent','http://a.test/[1]',"
    "'<a href=\"(\\d*)\">(.*?)</a>','<ul>','</ul>',2,1,3,1,8);"
    "insert into rule(id,class,code,name,before,after,type) values(8,1,1,'乙','NULL','</p>',0);";

// Pairs a widget name, used in failure messages, with a reader that converts the widget's GBK text
// to UTF-8, so the cases can be written as UTF-8 literals.
struct Field {
  const char* name;
  std::string (*read)(OptionsWindow&);
};
// Stringises the member name and builds a capture-free lambda, which converts to the plain
// function pointer Field::read.
#define FIELD(unit)                                                                 \
  {                                                                                 \
#unit, [](OptionsWindow & w) { return platform::gbk_to_utf8(text_of(w.unit)); } \
  }
// Listed in the order of Case::values in the next test, so a field added here needs a value in
// each case there.
const Field kFields[] = {
    FIELD(项目编号框), FIELD(按钮_保存配置), FIELD(编辑框_站名), FIELD(编辑框_网址), FIELD(采集前),
    FIELD(采集后),     FIELD(正则框),        FIELD(补全框),      FIELD(cookie框),    FIELD(ua框),
    FIELD(tindex框),   FIELD(uindex框),      FIELD(oindex框),    FIELD(组合框1)};
#undef FIELD

// Edit keeps id 7, MyAgent and the category 论坛. Copy sets id 0 and the 新建规则 label, replaces the
// agent with kRuleDefaultAgent and resets the category. New also clears the site fields, sets
// uindex to "1" and ticks gbk.
TEST_F(OptionsTest, LoadingFillsTheEditorForNewEditAndCopy) {
  const std::string agent(kRuleDefaultAgent);
  struct Case {
    EditorMode mode;
    bool gbk;
    int mode_radio;                   // 1..4
    std::vector<std::string> values;  // in the order of kFields
  } cases[] = {
      {EditorMode::Edit,
       false,
       3,
       {"7", "更新规则", "甲", "http://a.test/l", "<ul>", "</ul>", "<a href=\"[int]\">[var]</a>",
        "http://a.test/[1]", "c=1", "MyAgent", "2", "1", "3", "论坛"}},
      {EditorMode::Copy,
       false,
       3,
       {"0", "新建规则", "甲", "http://a.test/l", "<ul>", "</ul>", "<a href=\"[int]\">[var]</a>",
        "http://a.test/[1]", "c=1", agent, "2", "1", "3", "请选择分类"}},
      {EditorMode::New,
       true,
       3,
       {"0", "新建规则", "", "", "", "", "", "", "", agent, "", "1", "", "请选择分类"}},
  };
  open(kRule);
  for (const Case& c : cases) {
    pick_row(0);
    load_rule_into_editor(c.mode);
    // Loading switches the options window to its second tab.
    EXPECT_EQ(w().选择夹.currentIndex(), 1);
    EXPECT_EQ(w().gbk.isChecked(), c.gbk);
    QRadioButton* radios[] = {&w().单选框1, &w().单选框2, &w().单选框3, &w().单选框4};
    // Only the radio numbered mode_radio is checked, and rule 7's type 8 and a new rule both give
    // the third.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(radios[r]->isChecked(), r + 1 == c.mode_radio) << r;
    for (size_t f = 0; f < std::size(kFields); ++f)
      EXPECT_EQ(kFields[f].read(w()), c.values[f]) << kFields[f].name;
    // Writing the address counts as a change: the rule has to be tested again.
    EXPECT_FALSE(w().按钮_保存配置.isEnabled());
  }
  // Mode 8 is the mode of 单选框3, as the radio test below shows.
  EXPECT_EQ(editor_list_mode, 8);
  EXPECT_FALSE(w().uindex框.isEnabled());  // loading leaves it as it was
}

TEST_F(OptionsTest, RegionMarkersNullUntickTheSwitch) {
  open(kRule);
  pick_row(1);
  load_rule_into_editor(EditorMode::Edit);
  EXPECT_FALSE(w().区域开关.isChecked());
  EXPECT_EQ(text_of(w().采集前), "NULL");
  // Right after loading, 采集前 stays enabled even though the switch is off; only a click on the
  // switch changes the enabled states.
  EXPECT_TRUE(w().采集前.isEnabled());

  w().区域开关.click();  // ticked: empty markers to fill in
  EXPECT_EQ(text_of(w().采集前), "");
  EXPECT_EQ(text_of(w().采集后), "");
  EXPECT_TRUE(w().采集后.isEnabled());
  // Unticking writes NULL back into both markers and disables 采集前.
  w().区域开关.click();
  EXPECT_EQ(text_of(w().采集前), "NULL");
  EXPECT_EQ(text_of(w().采集后), "NULL");
  EXPECT_FALSE(w().采集前.isEnabled());
}

TEST_F(OptionsTest, RadiosSetTheModeAndOpenTheIdGroup) {
  open();
  w().分组框1.setEnabled(true);  // as a rule test that found matches leaves it
  struct Case {
    QRadioButton& radio;
    int mode;
  } clicks[] = {{w().单选框3, 8}, {w().单选框2, 2}, {w().单选框4, 5}, {w().单选框1, 0}};
  // Each radio sets editor_list_mode: 3 gives 8, 2 gives 2, 4 gives 5 and 1 gives 0. uindex框 is
  // enabled only in mode 8.
  for (Case& c : clicks) {
    c.radio.click();
    EXPECT_EQ(editor_list_mode, c.mode);
    EXPECT_EQ(w().uindex框.isEnabled(), c.mode == 8);
  }
  // An empty 文章id索引 becomes 0 when it loses the focus.
  w().单选框3.click();
  set_text(w().uindex框, "");
  on_uindex_blur();
  EXPECT_EQ(text_of(w().uindex框), "0");
  // Typing a category is refused.
  w().组合框1.lineEdit()->setText("x");
  emit w().组合框1.lineEdit()->textEdited("x");
  EXPECT_EQ(text_of(w().组合框1), g("请选择分类"));
  EXPECT_EQ(last_text(), "请下拉将方案归类，　高级设置　中可管理分类");
  EXPECT_EQ(prompts_.seen().back().flags, platform::kIconWarning);
}

TEST_F(OptionsTest, SaveInsertsAndUpdatesWithQuotesInEveryField) {
  open(kRule);
  load_rule_into_editor(EditorMode::New);
  const std::string quoted = "a'b";
  // A single quote in every text field checks that each value reaches the table intact.
  for (QLineEdit* e : {&w().编辑框_站名, &w().编辑框_网址, &w().采集前, &w().采集后, &w().补全框,
                       &w().ua框, &w().tindex框, &w().oindex框})
    set_text(*e, quoted);
  set_text(w().cookie框, quoted);
  // [var] becomes the group (.*?) and [int0] becomes the ungrouped \\d*, as the stored regular
  // shows.
  set_text(w().正则框, "<a '[var]'>[int0]");
  // An empty uindex is stored as "0", while an emptied tindex is stored empty, as the update below
  // shows.
  set_text(w().uindex框, "");
  // Combo index 1 is stored as class 2, 单选框3 as type 8, and the gbk tick that a new rule starts
  // with as code 1.
  w().组合框1.setCurrentIndex(1);
  w().分组框1.setEnabled(true);  // as a rule test that found matches leaves it
  w().单选框3.click();
  on_save_rule();
  EXPECT_EQ(text_of(w().测试编辑框), g("\r\n　添加成功！　"));
  // A third row means the save inserted a row rather than updating rule 7 or 8.
  ASSERT_EQ(column("id").size(), 3u);
  const std::pair<const char*, const char*> stored[] = {
      {"name", "a'b"},       {"url", "a'b"},
      {"\"before\"", "a'b"}, {"\"after\"", "a'b"},
      {"buquan", "a'b"},     {"cookie", "a'b"},
      {"ua", "a'b"},         {"tindex", "a'b"},
      {"oindex", "a'b"},     {"regular", "<a '(.*?)'>\\d*"},
      {"uindex", "0"},       {"class", "2"},
      {"type", "8"},         {"isdo", "0"},
      {"code", "1"}};
  for (const auto& [name, value] : stored) EXPECT_EQ(column(name)[2], value) << name;
  // After a save: a new rule in mode 时间倒序.
  EXPECT_EQ(editor_list_mode, 0);
  EXPECT_TRUE(w().单选框1.isChecked());
  EXPECT_FALSE(w().uindex框.isEnabled());
  EXPECT_EQ(text_of(w().项目编号框), "0");
  EXPECT_EQ(w().项目列表框.topLevelItemCount(), 3);

  // Update of the new rule, no category chosen: category 1.
  pick_row(2);
  load_rule_into_editor(EditorMode::Edit);
  set_text(w().编辑框_站名, "O'Neil");
  set_text(w().tindex框, "");
  on_save_rule();
  EXPECT_EQ(column("name")[2], "O'Neil");
  EXPECT_EQ(column("tindex")[2], "");
  // The class loaded with the rule, 2, is kept.
  EXPECT_EQ(column("class")[2], "2");
  EXPECT_TRUE(prompts_.seen().empty());
}

TEST_F(OptionsTest, SavingARuleDeletedMeanwhileFails) {
  open(kRule);
  pick_row(0);
  load_rule_into_editor(EditorMode::Edit);
  // The same row is picked again and deleted while the editor still holds rule 7, so the save
  // targets a row that no longer exists.
  pick_row(0);
  menu_delete_rule();
  on_save_rule();
  EXPECT_EQ(last_title(), "失败！");
  // rfind with position 0 is a starts-with test: the text has to begin with the single-quote hint.
  EXPECT_EQ(last_text().rfind("请检查采集区域设置是否包含单引号！", 0), 0u);
  EXPECT_EQ(last_text().find("c=1"), std::string::npos);  // no statement, no cookie
  EXPECT_EQ(column("id"), std::vector<std::string>{"8"});
  EXPECT_EQ(text_of(w().项目编号框), "7");  // the editor keeps its contents
}

class RuleTestTest : public OptionsTest {
 protected:
  // Unticks the region switch, so each test starts without markers unless it ticks the switch
  // itself.
  void SetUp() override {
    open({}, "", 1);
    w().区域开关.setChecked(false);
  }
  // Collects the header text of each column of 测试列表框, in column order.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    QTreeWidgetItem* h = w().测试列表框.headerItem();
    for (int k = 0; k < w().测试列表框.columnCount(); ++k) out.push_back(h->text(k).toStdString());
    return out;
  }
};

TEST_F(RuleTestTest, PastedSourceIsTidiedAndMatchedWithoutARequest) {
  // Before any test the grid has no columns (so no header texts) and the data items wait.
  EXPECT_EQ(w().测试列表框.columnCount(), 0);
  EXPECT_FALSE(w().分组框1.isEnabled());
  w().调试框源码.setChecked(true);
  // Pasted source is tidied before matching. The CRLF and the tab vanish and the two spaces
  // between the items become one, as the text checked below shows.
  set_text(w().测试编辑框,
           "<UL>\r\n\t<li><a href=\"/1\">One</a></li>  <li><a href=\"/22\">Two</a></li>");
  set_text(w().正则框, "<li><a href=\"/[int]\">[var]</a>");
  w().按钮_测试配置.click();
  EXPECT_EQ(last_text(), "成功取到　2条文章！");
  // There are three headers: 索引 0, plus one for each of the two groups that [int] and [var] make.
  // Row 1 reads 22 and Two in columns 1 and 2.
  EXPECT_EQ(titles(), (std::vector<std::string>{"索引 0", "索引 1", "索引 2"}));
  QTreeWidget& grid = w().测试列表框;
  ASSERT_EQ(grid.topLevelItemCount(), 2);
  EXPECT_EQ(grid.topLevelItem(1)->text(1), "22");
  EXPECT_EQ(grid.topLevelItem(1)->text(2), "Two");
  EXPECT_EQ(grid.columnWidth(0), 80);
  EXPECT_EQ(text_of(w().测试编辑框),
            "<UL><li><a href=\"/1\">One</a></li> <li><a href=\"/22\">Two</a></li>");
  // Finding matches enables saving and 分组框1.
  EXPECT_TRUE(w().按钮_保存配置.isEnabled());
  EXPECT_TRUE(w().分组框1.isEnabled());

  // A pattern without groups: one column of whole matches; none at all: the grid is emptied
  // and saving stays as it was.
  set_text(w().正则框, "<li>");
  w().按钮_测试配置.click();
  EXPECT_EQ(titles(), std::vector<std::string>{"索引 0"});
  set_text(w().正则框, "<table>");
  w().按钮_测试配置.click();
  EXPECT_EQ(last_text(), "匹配结果为0,请检查匹配规则!");
  EXPECT_EQ(w().测试列表框.topLevelItemCount(), 0);
  EXPECT_EQ(w().测试列表框.columnCount(), 0);
  EXPECT_TRUE(w().按钮_保存配置.isEnabled());
}

TEST_F(RuleTestTest, RefusalsComeBeforeAnyRequest) {
  test_support::HttpServer server([](const test_support::ReceivedRequest&) {
    return test_support::Reply{200, {}, "<p>x</p>"};
  });
  set_text(w().编辑框_网址, server.url());
  set_text(w().正则框, "");
  w().按钮_测试配置.click();
  EXPECT_EQ(last_text(), "正则匹配规则不能为空!");
  EXPECT_EQ(prompts_.seen().back().flags, platform::kIconError);
  set_text(w().正则框, "x");
  w().区域开关.setChecked(true);
  set_text(w().采集前, "<p>");
  set_text(w().采集后, "");
  w().按钮_测试配置.click();
  EXPECT_EQ(last_text(), "已启用 列表区域 功能，采集区域的 开始与结束标记 不能为空!");
  EXPECT_TRUE(server.requests().empty());
  // Markers missing from the page leave nothing to match.
  set_text(w().采集后, "</div>");
  w().按钮_测试配置.click();
  EXPECT_EQ(last_text(), "出错！截取源码为空，请检查方案的采集区域！");
  // With both markers set, the request is made. The cut from <p> finds no </div>, so nothing is
  // left to match.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RuleTestTest, LoopbackPageInEitherEncoding) {
  const std::string utf8_page = "<html><ul><li>新闻一</li><li>新闻二</li></ul></html>";
  test_support::HttpServer server([&](const test_support::ReceivedRequest& r) {
    // The /gbk path serves g(utf8_page). With the gbk box ticked to match, both paths must give
    // the same titles.
    std::string body = r.target == "/gbk" ? g(utf8_page) : utf8_page;
    return test_support::Reply{200, {"Set-Cookie: s=1"}, body};
  });
  set_text(w().ua框, "TestAgent/1");
  set_text(w().cookie框, "c=2");
  // <LI> matches the page's <li>, so matching ignores letter case.
  set_text(w().正则框, "<LI>[var]</li>");
  w().区域开关.setChecked(true);
  set_text(w().采集前, "<ul>");
  set_text(w().采集后, "</ul>");
  const std::pair<const char*, bool> cases[] = {{"/utf8", false}, {"/gbk", true}};
  for (const auto& [path, gbk] : cases) {
    set_text(w().编辑框_网址, server.url(path));
    w().gbk.setChecked(gbk);
    w().按钮_测试配置.click();
    EXPECT_EQ(last_text(), "成功取到　2条文章！") << path;
    EXPECT_EQ(w().测试列表框.topLevelItem(0)->text(1), "新闻一") << path;
    // 测试编辑框 shows only the part between the markers, without the markers themselves.
    EXPECT_EQ(text_of(w().测试编辑框), g("<li>新闻一</li><li>新闻二</li>"));
    EXPECT_EQ(server.requests().back().header("User-Agent"), "TestAgent/1");
    EXPECT_EQ(server.requests().back().header("Cookie"), "c=2");
  }
  // The site's cookies are not kept in the editor.
  EXPECT_EQ(text_of(w().cookie框), "c=2");
}

TEST_F(RuleTestTest, HintPatternShowsTheSourceAndKeepsTheGrid) {
  test_support::HttpServer server([](const test_support::ReceivedRequest&) {
    return test_support::Reply{200, {}, "<b>1</b>\n<b>2</b>"};
  });
  w().调试框源码.setChecked(true);
  // This first test, on pasted source, leaves one row in the grid for the hint test to keep.
  set_text(w().测试编辑框, "<b>x</b>");
  set_text(w().正则框, "<b>[var]</b>");
  w().按钮_测试配置.click();
  ASSERT_EQ(w().测试列表框.topLevelItemCount(), 1);

  w().调试框源码.setChecked(false);
  set_text(w().编辑框_网址, server.url());
  // With pattern_hint_text as the pattern, the page is shown instead of matched. The newline is
  // dropped from the source, and the grid keeps the row from before.
  set_text(w().正则框, pattern_hint_text);
  w().按钮_测试配置.click();
  EXPECT_EQ(last_title(), "填写提示");
  EXPECT_EQ(
      last_text(),
      "网站处理后的源码已显示在右下框，请据此写匹配规则。\r\n\r\n若源码乱码，请变更gbk编码状态！");
  EXPECT_EQ(text_of(w().测试编辑框), "<b>1</b><b>2</b>");
  EXPECT_EQ(w().测试列表框.topLevelItemCount(), 1);
}

TEST_F(RuleTestTest, WindowAnswersWhileThePageIsOnItsWay) {
  test_support::Gate page;
  test_support::HttpServer server([&](const test_support::ReceivedRequest&) {
    page.wait();
    return test_support::Reply{200, {}, "<b>1</b><b>2</b>"};
  });
  set_text(w().编辑框_网址, server.url());
  set_text(w().正则框, "<b>[var]</b>");
  // Recorded before the click, so the header can be compared with the value the request was built
  // from.
  const std::string ua_at_click = text_of(w().ua框);
  // Typed once the request is at the site, into a field the test does not read; the site
  // answers only after that.
  QTimer watch;
  // Polls every 5 ms. The click returns only once the page has been handled, so this timer fires
  // inside the window's own event loop during the request.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (server.requests().empty()) return;
    watch.stop();
    set_text(w().编辑框_站名, "typed");
    page.open();
  });
  watch.start(5);
  w().按钮_测试配置.click();
  page.open();  // a failed test leaves no handler waiting
  EXPECT_FALSE(watch.isActive());
  // 编辑框_站名 takes no part in the request, so typing there does not drop the page, unlike the
  // changes in the next test.
  EXPECT_EQ(text_of(w().编辑框_站名), "typed");
  EXPECT_EQ(last_text(), "成功取到　2条文章！");
  // The request went out with the fields as they were at the click.
  EXPECT_EQ(server.requests().back().header("User-Agent"), ua_at_click);
}

TEST_F(RuleTestTest, PageThatArrivesAfterAChangeIsDropped) {
  // Each page comes once its case's change is made.
  test_support::Gate pages;
  test_support::HttpServer server([&](const test_support::ReceivedRequest&) {
    pages.wait();
    return test_support::Reply{200, {}, "<p><b>1</b><b>2</b></p>"};
  });
  // Two rules alike in every field the test reads.
  for (int id : {1, 2})
    ASSERT_TRUE(
        exec_options_sql("insert into rule(id,class,code,name,url,cookie,ua,regular,before,after) "
                         "values(?,1,'0',?,?,'c=1','Agent','<b>(.*?)</b>','<p>','</p>')",
                         {std::int64_t{id}, "r" + std::to_string(id), server.url()}));
  reload_rule_list();

  struct Change {
    const char* what;
    std::function<void(OptionsWindow&)> make;
  };
  const Change changes[] = {
      {"nothing", [](OptionsWindow&) {}},
      {"address", [&](OptionsWindow& w) { set_text(w.编辑框_网址, server.url("/other")); }},
      {"start marker", [](OptionsWindow& w) { set_text(w.采集前, "<b>"); }},
      {"end marker", [](OptionsWindow& w) { set_text(w.采集后, "</b></p>"); }},
      {"pattern", [](OptionsWindow& w) { set_text(w.正则框, "<b>[int]</b>"); }},
      {"cookie", [](OptionsWindow& w) { set_text(w.cookie框, "c=2"); }},
      {"user agent", [](OptionsWindow& w) { set_text(w.ua框, "Other"); }},
      {"encoding", [](OptionsWindow& w) { w.gbk.setChecked(true); }},
      {"region switch", [](OptionsWindow& w) { w.区域开关.setChecked(false); }},
      {"pasted source tested meanwhile",
       [](OptionsWindow& w) {
         w.调试框源码.setChecked(true);
         set_text(w.测试编辑框, "<p><b>x</b></p>");
         w.按钮_测试配置.click();
       }},
      {"another rule loaded",
       [this](OptionsWindow&) {
         pick_row(1);
         load_rule_into_editor(EditorMode::Edit);
       }},
      {"window closed", [](OptionsWindow& w) { w.window.close(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each case reloads rule 1 and resets the switches, 分组框1 and the grid, so a dropped page can
    // be told apart from an earlier success.
    pick_row(0);
    load_rule_into_editor(EditorMode::Edit);
    w().区域开关.setChecked(true);
    w().调试框源码.setChecked(false);
    w().分组框1.setEnabled(false);
    w().测试列表框.setColumnCount(0);
    // Counts taken before the click let the case compare only what this request produced.
    const size_t prompts_before = prompts_.seen().size();
    const size_t requests_before = server.requests().size();
    // The change comes once the request is at the site, before its page.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (server.requests().size() == requests_before) return;
      watch.stop();
      change.make(w());
      // The page is released only after the change, so it arrives at a window whose fields differ
      // from those the request used.
      pages.let_one_go();
    });
    watch.start(5);
    w().按钮_测试配置.click();
    EXPECT_FALSE(watch.isActive());
    // The unchanged case is the control: one success box, and saving enabled.
    if (std::string(change.what) == "nothing") {
      ASSERT_EQ(prompts_.seen().size(), prompts_before + 1);
      EXPECT_EQ(last_text(), "成功取到　2条文章！");
      EXPECT_TRUE(w().按钮_保存配置.isEnabled());
      continue;
    }
    // For each change the page is dropped: no box, saving and 分组框1 stay off, and the grid gets no
    // columns.
    EXPECT_EQ(prompts_.seen().size(), prompts_before);
    EXPECT_FALSE(w().按钮_保存配置.isEnabled());
    EXPECT_FALSE(w().分组框1.isEnabled());
    EXPECT_EQ(w().测试列表框.columnCount(), 0);
  }
}

TEST_F(RuleTestTest, FailedRequestSaysWhyInTheBox) {
  // Built with true, this server fails the certificate check, which gives 证书校验失败 in the case
  // below.
  test_support::HttpServer untrusted(
      [](const test_support::ReceivedRequest&) {
        return test_support::Reply{200, {}, "<b>1</b>"};
      },
      true);
  const std::pair<std::string, const char*> cases[] = {
      {untrusted.url(), "证书校验失败"},
      {"http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/", "连接被拒绝"}};
  set_text(w().正则框, "<b>[var]</b>");
  for (const auto& [url, reason] : cases) {
    set_text(w().编辑框_网址, url);
    w().按钮_测试配置.click();
    // The reason and the host follow the empty-cut message after a blank line.
    EXPECT_EQ(last_text(), "出错！截取源码为空，请检查方案的采集区域！\r\n\r\n请求失败：" +
                               std::string(reason) + " (127.0.0.1)");
  }
}

TEST_F(OptionsTest, FocusShowsTheFieldsHint) {
  open();
  w().window.show();
  w().window.activateWindow();
  w().选择夹.setCurrentIndex(1);
  w().编辑框_网址.setFocus();
  QCoreApplication::processEvents();
  // Without an active window the platform may not give focus, and the hint check would then fail
  // for that reason alone.
  if (!w().编辑框_网址.hasFocus()) GTEST_SKIP() << "no focus without an active window";
  EXPECT_EQ(platform::gbk_to_utf8(text_of(w().测试提示)), "被监控的列表页面地址");
}

TEST_F(OptionsTest, LongFieldsOpenShowingTheirStart) {
  open({}, "", 1);
  QLineEdit& pattern = *w().正则框.lineEdit();
  // The pattern box opens holding pattern_hint_text, a long text whose start has to be visible.
  ASSERT_EQ(platform::from_qstring(pattern.text()), pattern_hint_text);
  EXPECT_EQ(pattern.cursorPosition(), 0);
  EXPECT_EQ(w().ua框.cursorPosition(), 0);
  // Moving the cursor first shows that loading a new rule puts it back at 0.
  w().ua框.setCursorPosition(5);
  load_rule_into_editor(EditorMode::New);
  EXPECT_EQ(w().ua框.cursorPosition(), 0);
}

}  // namespace
