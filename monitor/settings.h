// The settings file vorlan.ini beside the program (GBK; sections 配置 and 数据) and the
// settings held in memory after start-up. The held values are written once, at start-up,
// before any monitoring thread exists; saving in the options window writes the file only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string settings_path();

// Section 配置: with a non-empty value writes key := value and returns "1" (the empty text when
// the write failed); with an empty value returns the stored value. An empty value can therefore
// never be written through it.
std::string ini_get_set(std::string_view key, std::string_view value);

// Direct reads and writes of section 配置 (GBK key and value).
std::string config_read(std::string_view key);
bool config_write(std::string_view key, std::string_view value);

// The list form of 类别, 关键词1 and 关键词0: every element enclosed in "<" and ">".
std::vector<std::string> split_list_setting(std::string_view value);

// The mail domains offered for the alert mail, in the order of their combo box.
extern const char* const mail_domains[3];

extern std::string mail_recipient;
extern std::string mail_account;
extern std::string mail_password;
extern std::string mail_subject;
extern int mail_server_index;
extern std::string mail_domain;
extern std::string include_keywords_text;
extern std::string exclude_keywords_text;
extern std::vector<std::string> include_keywords;
extern std::vector<std::string> exclude_keywords;
extern int store_condition;
extern int alert_condition;
extern int alert_sound_on;
extern int alert_mail_on;
extern int alert_popup_on;

void decode_alert_mode();
void load_mail_and_keyword_settings();

// Tray menu "记住当前 界面大小、频率".
void menu_remember_size_and_frequency();
