// The menu "其它操作": beginning, committing and rolling back a transaction, and the three
// boxes about the engine's last operation.
#pragma once

class QWidget;

namespace dunlin {

struct ManagerWindow;

void on_begin_menu();
void on_commit_menu();
void on_rollback_menu();
void show_last_error_text();
void show_last_error_code();
void show_last_insert_rowid();

// Before work that ends the connection's open transaction (closing the file, leaving the
// program, a rebuild that cannot run inside it): asks whether to commit it (是), roll it back
// (否) or stay (取消), and logs what was done. True when the work may go on: no transaction
// was open, or it was committed or rolled back.
bool settle_open_transaction(QWidget* over = nullptr);

void bind_transactions(ManagerWindow& w);

}  // namespace dunlin
