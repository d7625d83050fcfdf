#include "dbmanager/sql_window.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <cerrno>
#include <memory>

#include "dbmanager/database_waits.h"
#include "dbmanager/encoding_decision.h"
#include "dbmanager/loaded_text.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/sql_window_design.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/typed_text.h"
#include "dbmanager/value_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

// A window of the main window's: the main window takes it down if it goes first.
QPointer<platform::ui::Window> the_window;
std::unique_ptr<SqlWindow> the_units;

bool starts_with_word(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         platform::equals_ignore_case(text.substr(0, word.size()), word);
}

// Drops whatever the main window showed and puts the rows in its grid.
void show_rows_in_main_grid(const platform::SqliteDataset& result) {
  ManagerWindow& w = manager_window();
  QTreeWidgetItem* first = w.树型框1.topLevelItem(0);
  if (first && w.树型框1.currentItem() != first)
    w.树型框1.setCurrentItem(first);  // a root: the main window clears its view
  else
    clear_table_view();
  std::vector<std::vector<std::string>> rows;
  if (result.row_count() > 0) {
    rows.reserve(static_cast<size_t>(result.row_count()) + 1);
    rows.push_back(result.column_names());
    rows.insert(rows.end(), result.rows().begin(), result.rows().end());
  }
  // A long text shows its start and its length in the file, as in the table view; a cell of
  // megabytes would stall the grid.
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      std::string& cell = rows[r][c];
      if (cell.size() <= kShownTextBytes) continue;
      const size_t bytes =
          r == 0 ? cell.size() : result.stored_size(static_cast<int>(r) - 1, static_cast<int>(c));
      cell = long_text_placeholder(cell, bytes);
    }
  fill_grid_from_array(w.高级表格1, rows, true, true);
  w.高级表格1.fit_columns(240);
}

// The failed statement as a box shows it: a long one is cut on a character boundary.
std::string failed_statement_text(const std::string& statement) {
  constexpr size_t kShown = 300;
  if (statement.size() <= kShown) return statement;
  return std::string(platform::text_start(statement, kShown)) + "……"_gbk;
}

// Where the statements that ran before a failed one stand: in the file, in the transaction
// still open, or undone with the transaction the failure rolled back.
std::string earlier_statements(const platform::StatementsRun& run, bool open_before,
                               bool open_now) {
  const int kept = run.committed;
  std::string text;
  if (kept > 0) text = "前 "_gbk + std::to_string(kept) + " 条语句已执行并已生效"_gbk;
  if (run.done > kept) {
    if (kept == 0)
      text += "前 "_gbk + std::to_string(run.done) + " 条语句"_gbk;
    else if (run.done == kept + 1)
      text += "；第 "_gbk + std::to_string(run.done) + " 条语句"_gbk;
    else
      text += "；第 "_gbk + std::to_string(kept + 1) + " 至 "_gbk + std::to_string(run.done) +
              " 条语句"_gbk;
    // Not yet in the file: still pending, or gone with the transaction.
    if (open_now)
      text += "已执行，仍在未提交的事务中"_gbk;
    else if (kept == 0 && open_before)
      text += "已被撤销，开始执行之前尚未提交的改动也已一并撤销（事务已回滚）"_gbk;
    else
      text += "已被撤销（事务已回滚）"_gbk;
  }
  return text + "。"_gbk;
}

void bind(SqlWindow& s) {
  QObject* owner = &s.window;
  QObject::connect(&s.编辑框_SQL语句, &QPlainTextEdit::textChanged, owner, classify_sql_statement);
  QObject::connect(&s.按钮_确定, &QPushButton::clicked, owner, run_sql_statement);
  QObject::connect(&s.按钮_关闭, &QPushButton::clicked, owner, close_sql_window);
  QObject::connect(&s.按钮_从文件导入, &QPushButton::clicked, owner, load_sql_from_file);
  QObject::connect(&s.按钮_从模板导入, &QPushButton::clicked, owner, toggle_template_list);
  QObject::connect(&s.树型框1, &QTreeWidget::itemDoubleClicked, owner,
                   [](QTreeWidgetItem* item) { on_sql_tree_double_click(item); });
  QObject::connect(&s.高级表格1, &QAbstractItemView::doubleClicked, owner, apply_selected_template);
  QObject::connect(&s.高级表格1, &platform::ui::DataGrid::right_button_up, owner,
                   [&s] { s.window.menu("SQL模板_右键菜单").popup(QCursor::pos()); });
  QObject::connect(&s.window.menu_item("菜单_应用选中行"), &QAction::triggered, owner,
                   apply_selected_template);
  QObject::connect(&s.window.menu_item("菜单_关闭SQL模板"), &QAction::triggered, owner,
                   [&s] { s.高级表格1.hide(); });
}

}  // namespace

SqlWindow::SqlWindow(platform::ui::Window& w)
    : window(w),
      树型框1(w.unit<QTreeWidget>("树型框1")),
      编辑框_SQL语句(w.unit<QPlainTextEdit>("编辑框_SQL语句")),
      单选框_查询类SQL(w.unit<QRadioButton>("单选框_查询类SQL")),
      单选框_执行类SQL(w.unit<QRadioButton>("单选框_执行类SQL")),
      按钮_从文件导入(w.unit<QPushButton>("按钮_从文件导入")),
      按钮_从模板导入(w.unit<QPushButton>("按钮_从模板导入")),
      按钮_确定(w.unit<QPushButton>("按钮_确定")),
      按钮_关闭(w.unit<QPushButton>("按钮_关闭")),
      高级表格1(w.unit<platform::ui::DataGrid>("高级表格1")) {}

void open_sql_window() {
  load_sql_window();
  QEventLoop loop;
  the_window->on_hidden = [&loop] { loop.quit(); };
  loop.exec();
  unload_sql_window();
}

void load_sql_window() {
  unload_sql_window();
  the_window = new platform::ui::Window(sql_window_design);
  platform::ui::make_modal_over(*the_window, manager_window().window);
  the_units = std::make_unique<SqlWindow>(*the_window);
  the_window->unit<QLabel>("标签3").setWordWrap(true);
  bind(*the_units);
  sql_window_created();
  platform::ui::show_over(*the_window, manager_window().window);
}

void unload_sql_window() {
  the_units.reset();
  delete the_window.data();
}

SqlWindow& sql_window() {
  return *the_units;
}

std::vector<std::string> parse_sql_templates(std::string_view file_bytes) {
  const std::string text = platform::to_text(file_bytes);
  if (text.empty()) return {};
  std::vector<std::string> lines = platform::split_text(text, "\r\n");
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

void sql_window_created() {
  SqlWindow& s = sql_window();
  // A copy as the main tree stands now; it is not refreshed while the window is open.
  QTreeWidget& tree = manager_window().树型框1;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree.topLevelItem(i)->clone();
    s.树型框1.addTopLevelItem(root);
    root->setExpanded(true);
  }

  // The template list covers the tree and the SQL box while it is shown.
  platform::ui::DataGrid& list = s.高级表格1;
  list.hide();
  list.raise();
  list.setGeometry(0, 0, s.按钮_从模板导入.x(), s.window.height());
  // No template file is no templates; one that cannot be read is said so.
  platform::FileFailure failure;
  const std::optional<std::string> file =
      platform::read_whole_file(platform::program_dir() + "/SQL模板.txt", &failure);
  if (!file && failure.error != ENOENT)
    show_message(failure.message, platform::kIconError, &s.window);
  const std::vector<std::string> templates = parse_sql_templates(file.value_or(""));
  std::vector<std::vector<std::string>> cells{{"序号"_gbk, "SQL模板"_gbk}};
  for (size_t i = 0; i < templates.size(); ++i)
    cells.push_back({std::to_string(i + 1), templates[i]});
  list.set_column_count(2);
  list.set_row_count(static_cast<int>(cells.size()));
  list.set_cells(cells);
  list.set_fixed_rows(1);
  list.set_editable(false);
  list.setColumnWidth(0, 32);
  list.setColumnWidth(1, list.width() - 50);
}

void classify_sql_statement() {
  SqlWindow& s = sql_window();
  const std::string text = platform::trim_text(platform::ui::text_of(s.编辑框_SQL语句));
  if (starts_with_word(text, "select")) {
    s.单选框_查询类SQL.setChecked(true);
    return;
  }
  for (std::string_view word : {"update", "delete", "insert", "create", "drop"}) {
    if (starts_with_word(text, word)) {
      s.单选框_执行类SQL.setChecked(true);
      return;
    }
  }
}

void run_sql_statement() {
  // Statements running let events in through their box; the button waits until they are over.
  if (StoppableStatements::running()) return;
  SqlWindow& s = sql_window();
  platform::SqliteDB& db = globals().manager_db;
  // The user's own SQL: it runs as typed.
  const std::string sql = platform::ui::text_of(s.编辑框_SQL语句);
  const QString typed = platform::ui::shown_text(s.编辑框_SQL语句);
  const TextUse use = db.reads_only(sql) ? TextUse::kRead : TextUse::kWritten;
  const EncodingAnswer encoding = encoding_for_typed(typed, use, &s.window);
  if (encoding == EncodingAnswer::kCancelled)
    return show_message("没有选择文本编码，语句未执行。"_gbk, 0, &s.window);
  if (encoding != EncodingAnswer::kSettled ||
      !file_can_hold(typed, "SQL语句"_gbk, "语句未执行。"_gbk, &s.window, use))
    return;
  if (s.单选框_查询类SQL.isChecked()) {
    // One pass collects the header and the rows, so a statement with side effects (an UPDATE
    // ... RETURNING) runs exactly once.
    platform::SqliteDataset result(db);
    StoppableStatements reading(&s.window, "正在执行查询……"_gbk);
    const bool waited = encoding_waits_for_reads();
    const bool done = result.open(sql);
    after_reading(waited);
    reading.end();
    if (!done && !result.stopped())
      return show_db_error("SQL语句执行失败！"_gbk, db.short_error_text(), &s.window);
    show_rows_in_main_grid(result);
    if (result.stopped())
      tell_stopped(reading,
                   "查询已停止，已读到的"_gbk + std::to_string(result.row_count()) +
                       "行已显示到主窗口表格中。"_gbk,
                   &s.window);
    else
      show_message("查询成功，查询结果已显示到主窗口表格中。"_gbk, 0, &s.window);
    return;
  }
  // Statement by statement, so that a failure can say how far the text got and where the
  // statements before it stand.
  const bool open_before = db.in_transaction();
  StoppableStatements executing(&s.window, "正在执行SQL语句……"_gbk);
  const platform::StatementsRun run =
      sql.empty() ? platform::StatementsRun{0, true, {}} : db.execute_each(sql);
  executing.end();
  // Reloading the structure runs statements of its own; the engine's state is taken first.
  const std::string engine_text = db.short_error_text();
  const bool open_now = db.in_transaction();
  reload_structure();
  if (!run.failed) return show_message("SQL语句执行成功！"_gbk, 0, &s.window);
  const bool stopped = executing.stopped();
  std::string message = stopped ? "SQL语句已停止执行！"_gbk : "SQL语句执行失败！"_gbk;
  if (run.done > 0) {
    message += "第 "_gbk + std::to_string(run.done + 1) +
               (stopped ? " 条语句被停止，未作任何修改：\r\n"_gbk : " 条语句失败：\r\n"_gbk) +
               failed_statement_text(run.failed_text) + "\r\n" +
               earlier_statements(run, open_before, open_now) + "\r\n";
  } else {
    if (stopped) message += "被停止的语句未作任何修改。\r\n"_gbk;
    if (open_before && run.rolled_back) message += earlier_changes_undone() + "\r\n";
  }
  if (!stopped) return show_db_error(message, engine_text, &s.window);
  message.resize(message.size() - 2);  // no line break after the last line
  show_message(message, 0, &s.window);
}

void apply_selected_template() {
  SqlWindow& s = sql_window();
  const int row = s.高级表格1.cursor_row();
  if (row < 0) return;
  // Writing the box raises its change event, which classifies the new text.
  platform::ui::set_text(s.编辑框_SQL语句, s.高级表格1.cell(row, 1));
  s.高级表格1.hide();
}

void toggle_template_list() {
  platform::ui::DataGrid& list = sql_window().高级表格1;
  list.setVisible(!list.isVisible());
}

void load_sql_from_file() {
  SqlWindow& s = sql_window();
  std::optional<std::string> path =
      platform::ui::open_file_dialog({}, sql_file_filter(), &s.window);
  if (!path || path->empty()) return;
  // The file's text is the user's, as if typed, in whichever encoding it was saved: it runs in
  // the open file's encoding, or a character the open file cannot hold is refused.
  platform::FileFailure failure;
  const std::optional<std::string> bytes = platform::read_whole_file(*path, &failure);
  // A file that cannot be read leaves the box as it was.
  if (!bytes) return show_message(failure.message, platform::kIconError, &s.window);
  const std::optional<QString> text = loaded_text(*bytes, *path, "未导入。"_gbk, &s.window);
  if (!text) return;
  // Its line breaks go in as they are, or a statement would run altered.
  if (!platform::ui::stored_text_shows_whole(*text))
    return show_message(
        "文件 "_gbk + path_text(*path) +
            " 中既有 CR LF 换行又有单独的 LF 换行，或有单独的回车符、行分隔符、段分隔符："
            "SQL语句框不能原样显示它们，语句会被改动，未导入。"_gbk,
        platform::kIconWarning, &s.window);
  platform::ui::set_stored_text(s.编辑框_SQL语句, *text);
}

void on_sql_tree_double_click(QTreeWidgetItem* item) {
  if (!item) return;
  const int data = item_data(*item);
  if (data != kTableItem && data != kViewItem) return;
  // Straight into the box at the cursor (replacing a selection); the clipboard is the user's.
  QPlainTextEdit& box = sql_window().编辑框_SQL语句;
  box.insertPlainText(platform::to_qstring(item_name(*item)));
  box.setFocus();
}

void close_sql_window() {
  sql_window().window.close();
}

}  // namespace dunlin
