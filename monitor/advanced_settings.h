// The page 高级设置 of the options window: keyword filters, storage and alert conditions,
// alert channels, the mail account, the category list and the SQL box. The saves write the
// settings file only; the running program keeps the settings it started with.
#pragma once

#include <string>

// Fills the category choices of the rule editor and the controls of 高级设置 from the
// settings loaded at start-up.
void fill_options_controls();

void on_save_alert_settings();
void on_test_save_mail();
void on_save_classes();
void on_execute_sql();

// Where the account test connects instead of "smtp." + the chosen domain, port 25 (tests use a
// loopback server, whose certificate ca_file holds); an empty host restores the real one.
void set_mail_test_server(std::string host, long port, std::string ca_file = {});

// Connects the page's buttons; called when the window is built.
void bind_advanced_settings();
