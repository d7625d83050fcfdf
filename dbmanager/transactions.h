// The menu "其它操作": beginning, committing and rolling back a transaction, and the three
// boxes about the engine's last operation.
#pragma once

namespace dunlin {

struct ManagerWindow;

void on_begin_menu();
void on_commit_menu();
void on_rollback_menu();
void show_last_error_text();
void show_last_error_code();
void show_last_insert_rowid();

void bind_transactions(ManagerWindow& w);

}  // namespace dunlin
