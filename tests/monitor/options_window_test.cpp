// The options window: creation, the page 高级设置, the rule list and its commands, the export.
#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QWindow>
#include <cerrno>
#include <functional>

#include "monitor/advanced_settings.h"
#include "monitor/options_db.h"
#include "monitor/options_window_events.h"
#include "monitor/rule_export.h"
#include "monitor/rule_list.h"
#include "monitor/settings.h"
#include "platform/secret_store.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"
#include "tests/monitor/options_fixture.h"
#include "tests/support/failing_files.h"
#include "tests/support/smtp_server.h"
#include "tests/support/tls_stream.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

// Rules with isdo 0, 1 and 3 cover the three tick states. The info row belongs to rule 2, so
// deleting that rule can be checked against it.
const char* const kThreeRules =
    "insert into rule(id,class,code,name,url,isdo,type,regular) "
    "values(1,1,1,'甲','http://a.test/',0,0,'<a>(.*?)</a>');"
    "insert into rule(id,class,code,name,url,isdo,type) values(2,2,0,'乙','http://b.test/',1,2);"
    "insert into rule(id,class,code,name,url,isdo,type) values(3,1,1,'丙','http://c.test/',3,8);"
    "insert into info(planname,planid,title,url) values('乙',2,'t','http://b.test/1');";

// A start tab outside the pages is clamped: 3 gives the last page, 2, and -1 gives page 0. Each
// load also resets the pattern box to its hint text.
TEST_F(OptionsTest, StartPageIsClampedToThePages) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {3, 2}, {-1, 0}};
  write_settings("");
  make_database();
  start();
  for (const auto& [start_tab, page] : cases) {
    options_start_tab = start_tab;
    load_options_window();
    EXPECT_EQ(w().选择夹.currentIndex(), page) << start_tab;
    EXPECT_EQ(text_of(w().正则框), pattern_hint_text);
  }
  EXPECT_EQ(w().window.windowTitle(), "选项");
  EXPECT_EQ(w().发件密码框.echoMode(), QLineEdit::Password);
  EXPECT_TRUE(prompts_.seen().empty());
}

// The main window is tried at the top-left of the area, 100 px in from its bottom-right, and
// partly off screen at (-500, -400). Each time the options window must open as a child and
// transient of the main window, with its whole frame inside the area.
TEST_F(OptionsTest, OpensOverTheMainWindowAndWhollyOnTheScreen) {
  write_settings("");
  make_database();
  start();
  QWidget& main = window_->window;
  main.show();
  const QRect area = platform::ui::available_area(main);
  // The main window where the user left it: a corner, far down and right, partly off screen.
  const QPoint places[] = {area.topLeft(), area.bottomRight() - QPoint(100, 100), {-500, -400}};
  for (const QPoint& at : places) {
    SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
    main.move(at);
    load_options_window();
    QWidget& options = w().window;
    EXPECT_TRUE(options.isWindow());
    EXPECT_EQ(options.parentWidget(), &main);
    ASSERT_NE(options.windowHandle(), nullptr);
    EXPECT_EQ(options.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(area.contains(options.frameGeometry()));
  }
  // A window larger than the screen is made to fit it.
  QWidget big;
  big.resize(area.width() * 3, area.height() * 2);
  platform::ui::place_over(big, main);
  EXPECT_TRUE(area.contains(big.frameGeometry()));
}

// 提醒方式 11010 ticks sound (选择框1) and popup (选择框4) but not mail (选择框3). 入库条件 1 and 提醒条件 2 become the
// combo indexes. The category combo stores 2 as the data of its second item while showing its
// prompt text.
TEST_F(OptionsTest, ControlsShowTheStartUpSettings) {
  open({},
       "类别=<新闻><论坛>\r\n关键词1=<a><b>\r\n提醒方式=11010\r\n入库条件=1\r\n提醒条件=2\r\n"
       "收件人账号=to@x.test\r\n发件服务器=1\r\n");
  EXPECT_EQ(w().组合框1.count(), 2);
  EXPECT_EQ(w().组合框1.itemData(1).toInt(), 2);
  EXPECT_EQ(text_of(w().组合框1), g("请选择分类"));
  EXPECT_EQ(text_of(w().分类编辑框), g("新闻\r\n论坛\r\n"));
  EXPECT_EQ(text_of(w().编辑框1), "<a><b>");
  EXPECT_EQ(w().组合框2.currentIndex(), 1);
  EXPECT_EQ(w().组合框3.currentIndex(), 2);
  EXPECT_TRUE(w().选择框1.isChecked());
  EXPECT_TRUE(w().选择框4.isChecked());
  EXPECT_FALSE(w().选择框3.isChecked());
  EXPECT_EQ(text_of(w().收件人框), "to@x.test");
  EXPECT_EQ(text_of(w().发件服务器框), "@126.com");
}

// The mode string traced from the cases: the first digit stays 1, then come sound, mail and popup,
// then 0. Sound and popup give 11010, all three give 11110, and none gives 10000.
TEST_F(OptionsTest, AlertChannelTicksGiveTheAlertMode) {
  open({}, "关键词1=<old>\r\n");
  struct Case {
    bool sound, mail, popup;
    const char* mode;
  } cases[] = {
      {true, false, true, "11010"}, {true, true, true, "11110"}, {false, false, false, "10000"}};
  for (const Case& c : cases) {
    w().选择框1.setChecked(c.sound);
    w().选择框3.setChecked(c.mail);
    w().选择框4.setChecked(c.popup);
    w().按钮1.click();
    EXPECT_EQ(config_read(g("提醒方式")), c.mode);
  }
  // An emptied keyword box leaves its key; the other is written as typed.
  set_text(w().编辑框1, "");
  set_text(w().编辑框2, "<广告>"_gbk);
  w().组合框3.setCurrentIndex(1);
  w().按钮1.click();
  EXPECT_EQ(config_read(g("关键词1")), "<old>");
  EXPECT_EQ(config_read(g("关键词0")), g("<广告>"));
  EXPECT_EQ(config_read(g("提醒条件")), "1");
  EXPECT_TRUE(prompts_.seen().empty());
}

// Each line of the box becomes one <name> item, and blank lines are dropped. Angle brackets inside
// a name are removed, so "<论>坛>" is stored as <论坛>. An empty box stores an empty value, and every
// save shows the same information prompt.
TEST_F(OptionsTest, CategoryListIsStoredInItsListForm) {
  open();
  struct Case {
    const char* lines;
    const char* stored;
  } cases[] = {{"a\r\n\r\nb\r\n", "<a><b>"}, {"", ""}, {"新闻\r\n<论>坛>", "<新闻><论坛>"}};
  for (const Case& c : cases) {
    set_text(w().分类编辑框, g(c.lines));
    w().保存栏目.click();
    EXPECT_EQ(platform::gbk_to_utf8(config_read(g("类别"))), c.stored);
    EXPECT_EQ(last_text(), "本设置将在软件下次启动时生效！");
    EXPECT_EQ(last_title(), "　保存成功！");
    EXPECT_EQ(prompts_.seen().back().flags, platform::kIconInformation);
  }
}

class MailTest : public OptionsTest {
 protected:
  // Clears the redirect that points the mail test at the local server, so it cannot carry over to
  // later tests.
  ~MailTest() override { set_mail_test_server({}, 0); }
  void fill(const char* account, const char* password) {
    set_text(w().收件人框, "to@x.test");
    set_text(w().发件标题框, g("新文章"));
    set_text(w().发件账号框, account);
    set_text(w().发件密码框, password);
    // Server index 2 is the value the successful save is expected to store as 发件服务器.
    w().发件服务器框.setCurrentIndex(2);
  }
};

// After a login the server accepts, the four mail keys go to the settings file and the password to
// the secret store. The test server sees exactly one session, made as "me", which ends with QUIT.
TEST_F(MailTest, AcceptedLoginSavesTheMailSettings) {
  test_support::SmtpServer server;
  open();
  set_mail_test_server("127.0.0.1", server.port(), test_support::test_ca_file());
  fill("me", "secret");
  w().测试并保存.click();
  EXPECT_EQ(last_text(), "保存成功！");
  EXPECT_EQ(config_read(g("收件人账号")), "to@x.test");
  EXPECT_EQ(config_read(g("邮件标题")), g("新文章"));
  EXPECT_EQ(config_read(g("发件人账号")), "me");
  EXPECT_EQ(config_read(g("发件服务器")), "2");
  EXPECT_EQ(platform::load_secret({settings_path(), g("配置"), g("发件人密码")}), "secret");
  ASSERT_EQ(server.sessions().size(), 1u);
  EXPECT_EQ(server.sessions()[0].user, "me");
  EXPECT_TRUE(server.sessions()[0].quit);
}

// Every save of the settings that cannot write vorlan.ini names it with the system's reason,
// never says it was saved, and leaves the file as it was.
TEST_F(MailTest, ASaveThatCannotBeWrittenSaysWhyAndLeavesTheFile) {
  test_support::SmtpServer server;
  open();
  set_mail_test_server("127.0.0.1", server.port(), test_support::test_ca_file());
  fill("me", "secret");
  set_text(w().编辑框1, "<k>");
  set_text(w().分类编辑框, g("新闻"));
  struct Save {
    const char* name;
    std::function<void()> click;
  } saves[] = {
      {"alert settings", [&] { w().按钮1.click(); }},
      {"mail settings", [&] { w().测试并保存.click(); }},
      {"categories", [&] { w().保存栏目.click(); }},
      {"window size and interval", [] { menu_remember_size_and_frequency(); }},
  };
  const std::string old = g("[配置]\r\n类别=<旧>\r\n");
  // Every one of the four saves must fail the same way. The prompt names the file and gives
  // EFBIG's system text, and the file keeps its earlier content. Prompts are cleared on each pass
  // so that back() belongs to this save. "(none)" makes the failure readable when no prompt
  // appeared at all.
  for (const Save& save : saves) {
    SCOPED_TRACE(save.name);
    prompts_.clear();
    test_support::FailingWrite failing(test_support::WriteFailure::kCutShort, settings_path(), old);
    failing.during(save.click);
    EXPECT_EQ(prompts_.seen().empty() ? "(none)" : prompts_.seen().back().text,
              g("写入文件失败：") + settings_path() + "\r\n" + test_support::reason_of(EFBIG));
    EXPECT_EQ(test_support::read_file(settings_path()), old);
  }
}

// A 535 reply and an empty account or password all give the same mismatch prompt. Only one session
// is recorded, so empty fields are refused before any connection is made. With no server chosen,
// the save is refused as well. In every case none of the four keys or the password is written.
TEST_F(MailTest, RefusedOrIncompleteLoginWritesNothing) {
  test_support::SmtpScript script;
  script.auth_reply = "535 5.7.8 Authentication failed";
  test_support::SmtpServer server(script);
  open();
  set_mail_test_server("127.0.0.1", server.port(), test_support::test_ca_file());
  const std::pair<const char*, const char*> cases[] = {{"me", "wrong"}, {"", "pw"}, {"me", ""}};
  for (const auto& [account, password] : cases) {
    fill(account, password);
    w().测试并保存.click();
    EXPECT_EQ(last_text(), "可能是账号密码不匹配导致的！");
    EXPECT_EQ(last_title(), "保存出错");
  }
  // No server chosen: nothing to connect to.
  fill("me", "pw");
  w().发件服务器框.setCurrentIndex(-1);
  w().测试并保存.click();
  EXPECT_EQ(last_title(), "保存出错");
  EXPECT_EQ(server.sessions().size(), 1u);  // only the first case connected
  for (const char* key : {"收件人账号", "邮件标题", "发件人账号", "发件服务器"})
    EXPECT_EQ(config_read(g(key)), "") << key;
  EXPECT_EQ(platform::load_secret({settings_path(), g("配置"), g("发件人密码")}), "");
}

// When STARTTLS is refused with 454, the session must never send AUTH in clear text, and the
// account is left unsaved.
TEST_F(MailTest, ServerWithoutEncryptionGetsNoPasswordAndNothingIsSaved) {
  test_support::SmtpScript script;
  script.starttls_reply = "454 4.7.0 TLS not available";
  test_support::SmtpServer server(script);
  open();
  set_mail_test_server("127.0.0.1", server.port(), test_support::test_ca_file());
  fill("me", "secret");
  w().测试并保存.click();
  EXPECT_EQ(last_text(), "邮件发送失败：服务器不支持加密连接!");
  EXPECT_EQ(last_title(), "保存出错");
  ASSERT_EQ(server.sessions().size(), 1u);
  EXPECT_EQ(server.sessions()[0].cleartext.find("AUTH"), std::string::npos);
  EXPECT_EQ(config_read(g("发件人账号")), "");
}

TEST_F(OptionsTest, SqlBoxRunsTheTypedTextConverted) {
  open();
  // The INSERT_Vorlan prefix makes the statement converted before it runs: [int] becomes (\d*) and
  // [var0] becomes .*?, as the stored regular shows.
  set_text(w().sql框, "INSERT_Vorlan into rule(name,regular,isdo) values('x','a[int]b[var0]',0)");
  w().按钮_执行SQL.click();
  EXPECT_EQ(last_text(), "执行成功");
  EXPECT_EQ(last_title(), "SQL执行结果");
  EXPECT_EQ(column("regular"), std::vector<std::string>{"a(\\d*)b.*?"});

  set_text(w().sql框, "insert into nothing values(1)");
  w().按钮_执行SQL.click();
  EXPECT_EQ(last_text(), "失败，请检查SQL语句！");

  // A lock held through another connection makes it fail at once.
  platform::SqliteDB other;
  ASSERT_TRUE(other.open(dir_.file("vorlan.sdb")));
  ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
  set_text(w().sql框, "update rule set isdo=1");
  w().按钮_执行SQL.click();
  EXPECT_EQ(last_text(), "失败，请检查SQL语句！");
  // Releases the lock so the fixture's teardown can still reach the database.
  other.execute("ROLLBACK");
}

// The list has one column per rule field, each headed by its index and name, from 0id to 19type. A
// column is ticked only for isdo 1, so the ticks read unchecked, checked, unchecked.
TEST_F(OptionsTest, RuleListShowsEveryRuleAndItsTick) {
  open(kThreeRules);
  QTreeWidget& list = w().项目列表框;
  ASSERT_EQ(list.topLevelItemCount(), 3);
  ASSERT_EQ(list.columnCount(), 20);
  EXPECT_EQ(list.headerItem()->text(0), "0id");
  EXPECT_EQ(list.headerItem()->text(19), "19type");
  EXPECT_EQ(list.columnWidth(5), 80);
  EXPECT_EQ(list.topLevelItem(1)->text(3), "乙");
  const Qt::CheckState ticks[] = {Qt::Unchecked, Qt::Checked, Qt::Unchecked};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.topLevelItem(i)->checkState(0), ticks[i]) << i;
}

// With no current row, only 禁用该方案 is enabled. For each row, the two ticks follow isdo: 1 ticks
// 默认监控该方案 and 3 ticks 禁用该方案.
TEST_F(OptionsTest, MenuFollowsTheCurrentRow) {
  open(kThreeRules);
  prepare_rule_menu();
  for (const char* name : {"编辑", "复制", "删除", "默认监控该方案"})
    EXPECT_FALSE(w().window.menu_item(name).isEnabled()) << name;
  EXPECT_TRUE(w().window.menu_item("禁用该方案").isEnabled());
  const std::pair<bool, bool> checks[] = {{false, false}, {true, false}, {false, true}};
  for (int i = 0; i < 3; ++i) {
    pick_row(i);
    prepare_rule_menu();
    EXPECT_TRUE(w().window.menu_item("编辑").isEnabled());
    EXPECT_EQ(w().window.menu_item("默认监控该方案").isChecked(), checks[i].first) << i;
    EXPECT_EQ(w().window.menu_item("禁用该方案").isChecked(), checks[i].second) << i;
  }
}

// Rule 4 adds isdo 2. Toggling the default turns 0 into 1, and turns both 1 and 2 into 0. A
// disabled rule (isdo 3) is refused with a prompt and keeps its 3. Disabling row 1, now 0, stores
// 3.
TEST_F(OptionsTest, DefaultTickTogglesAndDisabledRulesAreRefused) {
  open(kThreeRules + std::string("insert into rule(id,name,isdo) values(4,'丁',2);"));
  const std::pair<int, const char*> cases[] = {{0, "1"}, {1, "0"}, {3, "0"}};
  for (const auto& [row, stored] : cases) {
    pick_row(row);
    w().window.menu_item("默认监控该方案").trigger();
    EXPECT_EQ(column("isdo")[row], stored) << row;
  }
  pick_row(2);
  w().window.menu_item("默认监控该方案").trigger();
  EXPECT_EQ(last_text(), "请先将该方案取消禁用！");
  EXPECT_EQ(column("isdo")[2], "3");
  // The list shows what was stored.
  EXPECT_EQ(w().项目列表框.topLevelItem(0)->checkState(0), Qt::Checked);

  pick_row(1);
  w().window.menu_item("禁用该方案").trigger();
  EXPECT_EQ(column("isdo")[1], "3");
}

// Deleting rule 2 leaves ids 1 and 3 in the database and two rows in the list. The article rule 2
// fetched stays in info, and no prompt is shown.
TEST_F(OptionsTest, DeleteRemovesTheRuleAndKeepsItsArticles) {
  open(kThreeRules);
  pick_row(1);
  w().window.menu_item("删除").trigger();
  EXPECT_EQ(column("id"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(w().项目列表框.topLevelItemCount(), 2);
  platform::SqliteDB db;
  db.open(dir_.file("vorlan.sdb"));
  EXPECT_EQ(db.query_int("select count(*) from info where planid=2"), 1);
  EXPECT_TRUE(prompts_.seen().empty());
}

TEST_F(OptionsTest, ExportGivesTheStatementsOfTheSelectedRows) {
  open(
      "insert into rule(id,class,code,name,url,cookie,ua,buquan,regular,before,after,tindex,"
      "uindex,oindex,isdo,type) values(1,2,1,'甲','http://a.test/l','c=1','UA','[1]',"
      "'<a href=\"(\\d*)\">(.*?)</a>','<ul>','</ul>',2,1,0,1,8);"
      "insert into rule(id,class,code,name,url,isdo,type) values(2,1,0,'乙','http://b.test/',0,0);"
      "insert into rule(id,class,name,isdo) values(3,1,'丙',0);");
  QTreeWidget& list = w().项目列表框;
  // After the select, deselect and select, rows 0 and 1 are selected, so only 甲 and 乙 are
  // exported, in list order.
  list.topLevelItem(2)->setSelected(true);
  list.topLevelItem(0)->setSelected(true);
  list.topLevelItem(2)->setSelected(false);
  list.topLevelItem(1)->setSelected(true);
  w().window.menu_item("导出被选择的方案").trigger();
  // In the export, capture groups go back to placeholders: (\d*) becomes [int] and (.*?) becomes
  // [var]. isdo is written as '0' even for rule 1, which holds 1, and class is left unquoted.
  const std::string expected =
      "下面为导出的方案对应SQL语句，高级设置中，执行SQL语句，可快速新建本方案！\r\n\r\n"
      "insert_vorlan into "
      "rule(isdo,code,url,before,after,regular,buquan,cookie,tindex,uindex,oindex,ua,class,url,"
      "name,type) values('0','1','http://a.test/l','<ul>','</ul>','<a href=\"[int]\">[var]</a>',"
      "'[1]','c=1','2','1','0','UA',2,'http://a.test/l','甲','8')\r\n\r\n"
      "insert_vorlan into "
      "rule(isdo,code,url,before,after,regular,buquan,cookie,tindex,uindex,oindex,ua,class,url,"
      "name,type) values('0','0','http://b.test/','','','','','','','','','',1,'http://b.test/',"
      "'乙','0')\r\n\r\n";
  EXPECT_EQ(platform::gbk_to_utf8(platform::ui::clipboard_text()), expected);
  EXPECT_EQ(last_title(), "已复制所选方案的SQL语句！");

  // With nothing selected, the export is only its header line and blank line.
  list.clearSelection();
  EXPECT_EQ(platform::gbk_to_utf8(rule_export_text()),
            "下面为导出的方案对应SQL语句，高级设置中，执行SQL语句，可快速新建本方案！\r\n\r\n");
}

// Quotes inside values are doubled in the statement, so running the exported text inserts a second
// rule whose listed columns match the first. The name comes back as O'Neil's, and column 17 of the
// copy holds 0.
TEST_F(OptionsTest, ExportedRuleWithQuotesRunsAgainThroughTheSqlBox) {
  open(
      "insert into rule(id,class,code,name,url,cookie,regular,before,after,tindex,uindex,oindex,"
      "isdo,type,buquan) values(1,2,1,'O''Neil''s',"
      "'http://a.test/?q=''1''','k=''v''','<a class=''t''>(.*?)</a>(\\d*)','<div id=''l''>',"
      "'</div>',1,1,0,1,2,'[1]');");
  // The statement as pasted from the export, without its header line.
  set_text(w().sql框, build_rule_insert_sql(0));
  w().按钮_执行SQL.click();
  ASSERT_EQ(last_text(), "执行成功");
  platform::SqliteDB db;
  db.open(dir_.file("vorlan.sdb"));
  platform::SqliteDataset rows(db);
  rows.open("select * from rule order by id");
  ASSERT_EQ(rows.row_count(), 2);
  const auto& a = rows.rows()[0];
  const auto& b = rows.rows()[1];
  for (int k : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 19}) EXPECT_EQ(a[k], b[k]) << k;
  EXPECT_EQ(b[17], "0");
  EXPECT_EQ(b[3], "O'Neil's");
}

}  // namespace
