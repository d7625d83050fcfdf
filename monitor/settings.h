// The settings file vorlan.ini beside the program (GBK; sections 配置 and 数据) and the
// settings held in memory after start-up. The held values are written once, at start-up,
// before any monitoring thread exists; saving in the options window writes the file only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths.h"

std::string settings_path();

// Section 配置: with a non-empty value writes key := value and returns "1" (the empty text when
// the write failed); with an empty value returns the stored value. An empty value can therefore
// never be written through it.
// A file that cannot be read or written gives the reason in *failure.
std::string ini_get_set(std::string_view key, std::string_view value,
                        platform::FileFailure* failure = nullptr);

// Direct reads and writes of section 配置 (GBK key and value); the reason of a failure in
// *failure.
std::string config_read(std::string_view key, platform::FileFailure* failure = nullptr);
bool config_write(std::string_view key, std::string_view value,
                  platform::FileFailure* failure = nullptr);

// Saves the values in order through ini_get_set (so an empty one keeps what is stored), stopping
// at the first the file does not take; false then, with the reason in *failure.
bool save_settings(std::initializer_list<std::pair<std::string, std::string>> values,
                   platform::FileFailure* failure);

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
