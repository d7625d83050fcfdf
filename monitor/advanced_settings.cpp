/*
 * Fills the options window's 高级设置 page from the settings loaded at start-up and saves its
 * controls. These cover the keyword filters and alert channels, the mail account after a
 * successful test login, the category list, and SQL from the SQL box run on the info database. The
 * mail test's server is file-local state set by set_mail_test_server. When that host is empty, the
 * test goes to "smtp." + the chosen domain on platform::kSmtpPort with no certificate file. Each
 * save reports a failure in a message box on the window.
 */
#include "monitor/advanced_settings.h"

#include "engine/database.h"
#include "engine/text_helpers.h"
#include "monitor/category_tree.h"
#include "monitor/options_window.h"
#include "monitor/settings.h"
#include "platform/prompt.h"
#include "platform/secret_store.h"
#include "platform/smtp.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

std::string test_host;
long test_port = platform::kSmtpPort;
std::string test_ca_file;

std::string index_text(const QComboBox& box) {
  return std::to_string(box.currentIndex());
}

}  // namespace

void set_mail_test_server(std::string host, long port, std::string ca_file) {
  test_host = std::move(host);
  test_port = port;
  test_ca_file = std::move(ca_file);
}

void fill_options_controls() {
  OptionsWindow& w = options_window();
  std::string classes;
  for (size_t i = 0; i < class_names.size(); ++i) {
    // The item data is the category's number in the rules' class column.
    w.组合框1.addItem(platform::to_qstring(class_names[i]), static_cast<int>(i + 1));
    classes += class_names[i] + "\r\n";
  }
  set_text(w.组合框1, "请选择分类"_gbk);
  set_text(w.分类编辑框, classes);
  set_text(w.编辑框1, include_keywords_text);
  set_text(w.编辑框2, exclude_keywords_text);
  w.组合框2.setCurrentIndex(store_condition);
  w.组合框3.setCurrentIndex(alert_condition);
  if (alert_sound_on) w.选择框1.setChecked(true);
  if (alert_popup_on) w.选择框4.setChecked(true);
  if (alert_mail_on) w.选择框3.setChecked(true);
  set_text(w.收件人框, mail_recipient);
  set_text(w.发件标题框, mail_subject);
  set_text(w.发件账号框, mail_account);
  set_text(w.发件密码框, mail_password);
  // Each domain is listed with a leading "@", which on_test_save_mail strips again.
  for (const char* domain : mail_domains) w.发件服务器框.addItem(QString("@") + domain);
  w.发件服务器框.setCurrentIndex(mail_server_index);
}

void on_save_alert_settings() {
  OptionsWindow& w = options_window();
  // One decimal digit per check box, from 选择框2 down to 选择框5: with 选择框1 and 选择框4 checked the mode
  // is 1000 + 10 = 1010.
  int alert_mode = 10000 * w.选择框2.isChecked() + 1000 * w.选择框1.isChecked() +
                   100 * w.选择框3.isChecked() + 10 * w.选择框4.isChecked() + w.选择框5.isChecked();
  platform::FileFailure failure;
  if (!save_settings({{"关键词1"_gbk, text_of(w.编辑框1)},
                      {"关键词0"_gbk, text_of(w.编辑框2)},
                      {"入库条件"_gbk, index_text(w.组合框2)},
                      {"提醒条件"_gbk, index_text(w.组合框3)},
                      {"提醒方式"_gbk, std::to_string(alert_mode)}},
                     &failure))
    platform::ui::message_box(failure.message, {}, platform::kIconError, &w.window);
}

void on_test_save_mail() {
  OptionsWindow& w = options_window();
  // No server chosen gives index -1 and an empty domain, which skips the login below.
  const int index = w.发件服务器框.currentIndex();
  const std::string domain =
      index < 0 ? std::string() : platform::replace_text(text_of(w.发件服务器框), "@", "");
  const std::string account = text_of(w.发件账号框);
  const std::string password = text_of(w.发件密码框);
  platform::SmtpAccount smtp{test_host.empty() ? "smtp." + domain : test_host,
                             test_host.empty() ? platform::kSmtpPort : test_port, account, password,
                             test_host.empty() ? std::string() : test_ca_file};
  // No domain chosen: nothing to connect to. The client refuses an empty account or password.
  std::string unencrypted;
  if (domain.empty() ||
      !platform::smtp_test_login(smtp, platform::kSmtpReplyTimeoutMs, &unencrypted)) {
    // Without a verified TLS connection the password was never sent: the account may be right.
    platform::ui::message_box(unencrypted.empty() ? "可能是账号密码不匹配导致的！"_gbk
                                                  : "邮件发送失败："_gbk + unencrypted,
                              "保存出错"_gbk, 0, &w.window);
    return;
  }
  platform::FileFailure failure;
  // The && chain stops at the first step that fails, and the steps before it stay written.
  // save_secret takes no failure record, so failure.message can only come from save_settings.
  const bool saved =
      save_settings({{"收件人账号"_gbk, text_of(w.收件人框)},
                     {"邮件标题"_gbk, text_of(w.发件标题框)},
                     {"发件人账号"_gbk, account}},
                    &failure) &&
      // The same store the alert mail reads it from.
      platform::save_secret({settings_path(), "配置"_gbk, "发件人密码"_gbk}, password) &&
      save_settings({{"发件服务器"_gbk, std::to_string(index)}}, &failure);
  if (!saved) {
    platform::ui::message_box(failure.message.empty() ? "保存失败，请重试！"_gbk : failure.message,
                              {}, platform::kIconError, &w.window);
    return;
  }
  platform::ui::message_box("保存成功！"_gbk, {}, 0, &w.window);
}

void on_save_classes() {
  OptionsWindow& w = options_window();
  // "<" and ">" inside a name would split it when the list is read back.
  std::string t =
      platform::replace_text(platform::replace_text(text_of(w.分类编辑框), "<", ""), ">", "");
  // Each line becomes one bracketed name, and the empty brackets left by blank lines are removed:
  // "a\r\n\r\nb" gives "<a><><b>", then "<a><b>".
  t = "<" + platform::replace_text(t, "\r\n", "><") + ">";
  t = platform::replace_text(t, "<>", "");
  platform::FileFailure failure;
  if (config_write("类别"_gbk, t, &failure)) {
    platform::ui::message_box("本设置将在软件下次启动时生效！"_gbk, "　保存成功！"_gbk,
                              platform::kIconInformation, &w.window);
  } else {
    platform::ui::message_box(failure.message, {}, platform::kIconError, &w.window);
  }
}

void on_execute_sql() {
  OptionsWindow& w = options_window();
  // The export text marks its verb "insert_vorlan" so that it is not run by accident elsewhere.
  std::string sql = platform::replace_text(text_of(w.sql框), "_vorlan", "", true);
  // Every placeholder in the SQL text, titles included, becomes its regex fragment before the
  // statement runs.
  sql = placeholders_to_regex(sql);
  // Only a result of exactly 1 counts as success.
  bool ok = info_db(sql) == 1;
  platform::ui::message_box(ok ? "执行成功"_gbk : "失败，请检查SQL语句！"_gbk, "SQL执行结果"_gbk, 0,
                            &w.window);
}

void bind_advanced_settings() {
  OptionsWindow& w = options_window();
  // The window is the context object, so each connection ends when the window is destroyed.
  QObject::connect(&w.按钮1, &QPushButton::clicked, &w.window, on_save_alert_settings);
  QObject::connect(&w.测试并保存, &QPushButton::clicked, &w.window, on_test_save_mail);
  QObject::connect(&w.保存栏目, &QPushButton::clicked, &w.window, on_save_classes);
  QObject::connect(&w.按钮_执行SQL, &QPushButton::clicked, &w.window, on_execute_sql);
}
