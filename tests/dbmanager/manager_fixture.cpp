/*
 * Builds the test world around a dunlin main window. SetUp moves the program directory, the XDG
 * directories and PATH into the temporary directory and fixes the clock before the globals are
 * made; TearDown unloads the window, releases the globals, then puts each setting back. Tests call
 * start, then select and edit_cell, which drive the real Qt widgets, while hex, sqlite_shell and
 * telling_words build the values they expect.
 */
#include "tests/dbmanager/manager_fixture.h"

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dbmanager/database_files.h"
#include "platform/paths.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

namespace dunlin_test {

// toHex gives lowercase digits, and toUpper makes them match the engine, so "\0a" becomes "0061".
std::string hex(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))
      .toHex()
      .toUpper()
      .toStdString();
}

std::string program(const char* utf8) {
  return platform::utf8_to_gbk(utf8);
}

std::string telling_words(bool utf8) {
  const char* const sql =
      "CREATE TABLE words(w TEXT); INSERT INTO words VALUES('中文'), ('你好'), ('谢谢'), "
      "('新闻'), ('中国'), ('数据'), ('文本'), ('编码');";
  return utf8 ? sql : platform::utf8_to_gbk(sql);
}

// The SQL is passed through a file on the shell's standard input; -bail stops at the first error,
// error output goes to the same file, and a nonzero exit status puts "(failed) " before what was
// printed.
std::string sqlite_shell(const test_support::TempDir& dir, const std::string& path,
                         const std::string& sql) {
  const std::string input = dir.file("shell.sql"), output = dir.file("shell.out");
  test_support::write_file(input, sql);
  const std::string command = std::string(SQLITE3_SHELL) + " -bail '" + path + "' < '" + input +
                              "' > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  std::string printed = test_support::read_file(output);
  return status == 0 ? printed : "(failed) " + printed;
}

std::tm fixed_time() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 8 is the ninth month.
  t.tm_year = 2017 - 1900;
  t.tm_mon = 8;
  t.tm_mday = 18;
  t.tm_hour = 10;
  t.tm_min = 5;
  t.tm_sec = 3;
  return t;
}

void ManagerTest::SetUp() {
  program_dir = dir.file("program");
  std::filesystem::create_directories(program_dir);
  platform::set_program_dir(program_dir);
  setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  // No desktop helper tools, as on a bare machine; nothing is started behind the test's back.
  const char* path = std::getenv("PATH");
  // An unset PATH is saved as empty, and TearDown sets it back to that.
  old_path_ = path ? path : "";
  setenv("PATH", dir.file("no-tools").c_str(), 1);
  // The clock is set before init_manager_globals, so whatever the globals make already uses the
  // fixed time.
  dunlin::set_clock(fixed_time);
  dunlin::init_manager_globals();
}

void ManagerTest::TearDown() {
  dunlin::unload_manager_window();
  dunlin::release_globals();
  dunlin::set_clock({});
  platform::set_program_dir("");
  setenv("PATH", old_path_.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

void ManagerTest::start(const std::vector<std::string>& args) {
  dunlin::load_manager_window(args);
}

// A failed open or statement is reported, but the path is still returned and the test goes on.
std::string ManagerTest::make_db(const std::string& name, const std::string& sql) {
  std::string path = dir.file(name);
  platform::SqliteDB db;
  EXPECT_TRUE(db.open(path, true));
  EXPECT_TRUE(db.execute(sql)) << db.error_text();
  return path;
}

std::string ManagerTest::log() const {
  return platform::ui::text_of(dunlin::manager_window().编辑框_操作日志);
}

std::string ManagerTest::caption() const {
  return platform::from_qstring(dunlin::manager_window().window.windowTitle());
}

std::vector<std::string> ManagerTest::tree_texts() const {
  std::vector<std::string> texts;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    texts.push_back(platform::from_qstring(item->text(0)));
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  QTreeWidget& tree = dunlin::manager_window().树型框1;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
  return texts;
}

// Only the children of top-level items are searched, and the first whose text matches is made
// current; with no match the test is marked failed and goes on.
void ManagerTest::select(const std::string& name) {
  QTreeWidget& tree = w().树型框1;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    for (int j = 0; j < tree.topLevelItem(i)->childCount(); ++j)
      if (platform::from_qstring(tree.topLevelItem(i)->child(j)->text(0)) == name) {
        tree.setCurrentItem(tree.topLevelItem(i)->child(j));
        return;
      }
  ADD_FAILURE() << "no tree item " << name;
}

void ManagerTest::edit_cell(int row, int column, const std::string& gbk) {
  type_into_cell(w().高级表格1, row, column, platform::to_qstring(gbk));
}

void type_into_cell(platform::ui::DataGrid& grid, int row, int column, const QString& typed) {
  grid.set_cursor(row, column);
  // Grid coordinates count the fixed rows and columns and model indexes do not: with one fixed
  // row, grid row 1 is model row 0.
  QModelIndex index = grid.model()->index(row - grid.fixed_rows(), column - grid.fixed_columns());
  static_cast<QAbstractItemView&>(grid).edit(index);
  QLineEdit* editor = nullptr;
  // The last visible line editor in the viewport is taken to be the one just opened.
  for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  ASSERT_NE(editor, nullptr) << "no editor opened at " << row << "," << column;
  editor->setText(typed);
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits and closes the editor through a queued call.
  QCoreApplication::processEvents();
  // Deferred deletions are run now, so the closed editor is gone before the next edit looks for
  // one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace dunlin_test
