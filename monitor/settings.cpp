/*
 * Reads and writes section 配置 of vorlan.ini beside the program, and holds the mail, keyword and
 * alert settings the monitor uses after start-up. load_mail_and_keyword_settings fills these
 * globals in one pass: it decodes the alert mode first, then reads the mail fields and the
 * conditions, and finally hands the store condition and keyword lists to the keyword filter.
 */
#include "monitor/settings.h"

#include "engine/keyword_filter.h"
#include "engine/text_helpers.h"
#include "monitor/main_window.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/secret_store.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

using platform::to_int;

// Indexed by mail_server_index; an index outside 0..2 gives an empty mail_domain.
const char* const mail_domains[3] = {"163.com", "126.com", "qq.com"};

std::string mail_recipient;
std::string mail_account;
std::string mail_password;
std::string mail_subject;
int mail_server_index = 0;
std::string mail_domain;
std::string include_keywords_text;
std::string exclude_keywords_text;
std::vector<std::string> include_keywords;
std::vector<std::string> exclude_keywords;
int store_condition = 0;
int alert_condition = 0;
int alert_sound_on = 0;
int alert_mail_on = 0;
int alert_popup_on = 0;

std::string settings_path() { return platform::program_dir() + "/vorlan.ini"; }

std::string config_read(std::string_view key, platform::FileFailure* failure) {
  return platform::ini_read(settings_path(), "配置"_gbk, key, failure);
}

bool config_write(std::string_view key, std::string_view value, platform::FileFailure* failure) {
  return platform::ini_write(settings_path(), "配置"_gbk, key, value, failure);
}

std::string ini_get_set(std::string_view key, std::string_view value,
                        platform::FileFailure* failure) {
  if (value.empty()) return config_read(key, failure);
  // Returns "1" on success and "" on failure.
  return config_write(key, value, failure) ? "1" : "";
}

bool save_settings(std::initializer_list<std::pair<std::string, std::string>> values,
                   platform::FileFailure* failure) {
  for (const auto& [key, value] : values) {
    ini_get_set(key, value, failure);
    // failure must not be null and must start with an empty message. A message already in it stops
    // the loop after the first value.
    if (!failure->message.empty()) return false;
  }
  return true;
}

std::vector<std::string> split_list_setting(std::string_view value) {
  return extract_all_between(value, "<", ">");
}

void decode_alert_mode() {
  // Decoded by thresholds. 11110 sets sound, leaving 110; that sets mail, leaving 10; that sets
  // popup. 10010 leaves sound and mail off and popup on. A value below 10000 goes negative, so
  // mail and popup stay off.
  int n = to_int(ini_get_set("提醒方式"_gbk, ""));
  if (n >= 11000) {
    alert_sound_on = 1;
    n -= 11000;
  } else {
    alert_sound_on = 0;
    n -= 10000;
  }
  alert_mail_on = n >= 100 ? 1 : 0;
  if (alert_mail_on) n -= 100;
  // Only the tens place counts here; a units digit is ignored.
  alert_popup_on = n >= 10 ? 1 : 0;
}

void load_mail_and_keyword_settings() {
  decode_alert_mode();
  mail_recipient = ini_get_set("收件人账号"_gbk, "");
  mail_account = ini_get_set("发件人账号"_gbk, "");
  // Kept in the desktop's secret store where there is one; a plain value in the file is still
  // read, and moved there.
  mail_password = platform::load_secret({settings_path(), "配置"_gbk, "发件人密码"_gbk});
  mail_subject = ini_get_set("邮件标题"_gbk, "");
  mail_server_index = to_int(ini_get_set("发件服务器"_gbk, ""));
  mail_domain = (mail_server_index >= 0 && mail_server_index < 3)
                    ? std::string(mail_domains[mail_server_index])
                    : std::string();
  include_keywords_text = ini_get_set("关键词1"_gbk, "");
  exclude_keywords_text = ini_get_set("关键词0"_gbk, "");
  store_condition = to_int(ini_get_set("入库条件"_gbk, ""));
  alert_condition = to_int(ini_get_set("提醒条件"_gbk, ""));
  include_keywords.clear();
  exclude_keywords.clear();
  // The lists are split only when either condition is 1; otherwise they stay empty, even when
  // keyword text is stored.
  if (store_condition == 1 || alert_condition == 1) {
    include_keywords = split_list_setting(include_keywords_text);
    exclude_keywords = split_list_setting(exclude_keywords_text);
  }
  // The monitoring runs store by these.
  set_keyword_settings({store_condition, include_keywords, exclude_keywords});
}

void menu_remember_size_and_frequency() {
  QWidget& w = main_window->window;
  platform::FileFailure failure;
  // && stops at the first failed write, so the later keys are left as stored and failure holds
  // that first reason.
  bool ok = config_write("高度"_gbk, std::to_string(w.height()), &failure) &&
            config_write("宽度"_gbk, std::to_string(w.width()), &failure) &&
            config_write("频率"_gbk, platform::ui::text_of(main_window->频率框), &failure);
  if (ok) {
    platform::message_box("本设置将在软件下次启动时生效！"_gbk, "　保存成功！"_gbk,
                          platform::kIconInformation);
  } else {
    platform::message_box(failure.message, {}, platform::kIconError);
  }
}
