// The fixture of the tests of dunlin on files whose texts are UTF-8 or GBK: the files that
// tests/dbmanager/make_encoded_files.py makes, and what the engine's own shell says of them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbmanager/insert_record.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/table_designer.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "tests/dbmanager/manager_fixture.h"

namespace dunlin_test {
// The GBK file holds what utf8.sdb holds, but for the character beyond GBK.
inline constexpr const char* kGbkFile =
    "CREATE TABLE 客户(编号 INTEGER PRIMARY KEY, 名称 TEXT, 备注 TEXT, 照片 BLOB);"
    "CREATE VIEW 慢视图 AS SELECT 名称 FROM 客户 WHERE 备注 LIKE '%重要%';"
    "INSERT INTO 客户 VALUES(1, '张三', '重要客户', X'89504E47D6D0');"
    "INSERT INTO 客户 VALUES(2, '李四', 'ok', NULL);"
    "INSERT INTO 客户 VALUES(3, 'plain', '普通', NULL);";

class FileEncoding : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    std::filesystem::create_directories(dir.file("files"));
    const std::string command =
        std::string(PYTHON3) + " '" + ENCODED_FILES_SCRIPT + "' '" + dir.file("files") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override {
    dunlin::unload_insert_record_window();
    dunlin::unload_table_designer();
    dunlin::unload_sql_window();
    ManagerTest::TearDown();
  }

  // Opens a copy of `fixture` with a table f of one row "abc" and loads `text_file` into its cell
  // with the value panel's 从文件读, the prompts seen before cleared, `then` answering the prompts
  // after the file dialog; gives the copy's path.
  std::string load_text_file(const std::string& fixture, const std::string& text_file,
                             const std::vector<platform::PromptReply>& then = {}) {
    const std::string path = dir.file("loaded.sdb"), text_path = dir.file("in.txt");
    std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
    sqlite_shell(dir, path, "CREATE TABLE f(a TEXT); INSERT INTO f VALUES('abc');");
    test_support::write_file(text_path, text_file);
    start({path});
    select("f");
    w().高级选择夹1.setCurrentIndex(0);
    grid().set_cursor(1, 1);
    prompts.clear();
    prompts.answer(platform::PromptReply{platform::kAnswerOk, text_path});
    for (const platform::PromptReply& reply : then) prompts.answer(reply);
    w().按钮_从文件读入文本.click();
    return path;
  }
  std::string file(const char* name) {
    if (std::string(name) == "gbk.sdb")
      return make_db("files/gbk.sdb", platform::utf8_to_gbk(kGbkFile));
    return dir.file(std::string("files/") + name);
  }
  // The engine shell's dump of a file that no connection holds open.
  static std::string dump(const std::string& path) {
    std::string text;
    FILE* shell = popen((std::string(SQLITE3_SHELL) + " '" + path + "' .dump").c_str(), "r");
    if (!shell) return "(no shell)";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) text.append(buffer, n);
    pclose(shell);
    return text;
  }
  std::string last_message() const {
    auto seen = prompts.seen();
    return seen.empty() ? "(none)" : seen.back().text;
  }
  // Whether the log's last word on the encoding has the texts read as `encoding`: decided, or
  // only shown so until the file is searched or the user asked.
  bool logged_reading(const std::string& encoding) const {
    const std::string logged = log().substr(log().rfind("文本编码："_gbk));
    return logged.rfind("文本编码："_gbk + encoding + "\r\n", 0) == 0 ||
           logged == "文本编码："_gbk + encoding ||
           logged.find("暂按"_gbk + encoding + "显示"_gbk) != std::string::npos;
  }
  platform::ui::DataGrid& grid() { return w().高级表格1; }
  // The buttons of the question of which encoding a file's texts are in.
  static std::vector<std::string> encoding_buttons() { return {"GBK", "UTF-8", "取消"_gbk}; }
  // Rows of a query through dunlin's own connection (hex() keeps the bytes in sight).
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    platform::SqliteDataset set(g().manager_db);
    EXPECT_TRUE(set.open(sql)) << g().manager_db.error_text();
    return set.rows();
  }
  void set_design_row(int row, const std::string& name, const std::string& type) {
    platform::ui::DataGrid& design = dunlin::table_designer_window().高级表格1;
    design.set_cell(row, 1, name);
    design.set_cell(row, 2, type);
    design.set_cell(row, 3, "0");
    design.set_cursor(row, 1);
    dunlin::on_design_cell_edited(row, 1);
  }
};

}  // namespace dunlin_test
