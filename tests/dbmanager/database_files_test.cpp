/*
 * Tests the manager window's database handling: the backup name built from the clock, start with
 * and without a file argument, opening a missing or non-database file, making a new database over
 * the open one, closing, backups made on demand, and saving the log. Each fixture test calls
 * start(), sometimes with arguments, then calls the window's handlers directly. It checks the
 * window's state, the log, the prompts seen and the files written. Backups land in a folder under
 * the program directory and carry the fixture's fixed time in their name unless a test sets its
 * own clock.
 */
#include <QAction>
#include <QMenu>
#include <cerrno>
#include <filesystem>
#include <set>

#include "dbmanager/database_files.h"
#include "dbmanager/operation_log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/failing_files.h"

using namespace dunlin_test;
using test_support::names_in;
using test_support::read_file;

namespace {

// Whether the toolbar action at that position is enabled.
bool button_enabled(int index) {
  return dunlin::manager_window().工具条1.actions()[index]->isEnabled();
}

// A whole menu is enabled or disabled through the action that shows it in the menu bar.
bool menu_enabled(const char* menu) {
  return dunlin::manager_window().window.menu(menu).menuAction()->isEnabled();
}

}  // namespace

// The name is the file's name without its directory, two underscores, then the date and time.
// Trailing parts that are zero are dropped, while a zero between non-zero parts stays, as 10时0分7秒
// shows; all three at zero drop the time entirely.
TEST(BackupName, LeavesOffTrailingZeroParts) {
  struct Case {
    int hour, minute, second;
    const char* name;
  } cases[] = {
      {10, 5, 3, "vorlan.sdb__2017年9月18日10时5分3秒"},
      {10, 0, 7, "vorlan.sdb__2017年9月18日10时0分7秒"},
      {10, 5, 0, "vorlan.sdb__2017年9月18日10时5分"},
      {10, 0, 0, "vorlan.sdb__2017年9月18日10时"},
      {0, 0, 0, "vorlan.sdb__2017年9月18日"},
  };
  // Each case changes only the time of day of the fixed time.
  for (const Case& c : cases) {
    std::tm t = fixed_time();
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(dunlin::backup_file_name("/home/me/data/vorlan.sdb", t), c.name);
  }
  // A path with no directory gives the same shape, here with the fixed time's 10:05:03.
  EXPECT_EQ(dunlin::backup_file_name("plain.sdb", fixed_time()),
            "plain.sdb__2017年9月18日10时5分3秒");
}

using DatabaseFiles = ManagerTest;

TEST_F(DatabaseFiles, StartsWithoutDatabase) {
  start();
  // caption() is the window title; without a database no path follows it.
  EXPECT_EQ(caption(), "dunlin（sdb文件编辑器） v1.0"_gbk);
  // Buttons 0 and 1 work without a database, buttons 2 and 12 do not.
  EXPECT_TRUE(button_enabled(0));
  EXPECT_TRUE(button_enabled(1));
  EXPECT_FALSE(button_enabled(2));
  EXPECT_FALSE(button_enabled(12));
  EXPECT_FALSE(menu_enabled("表"));
  EXPECT_FALSE(menu_enabled("其它操作"));
  EXPECT_FALSE(w().window.menu_item("菜单_备份数据库").isEnabled());
  EXPECT_EQ(w().树型框1.topLevelItemCount(), 0);
  // With nothing to show, the grid's first cell holds the empty-state text.
  EXPECT_EQ(w().高级表格1.cell(0, 0), "无数据"_gbk);
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(DatabaseFiles, OpensTheFirstArgumentAfterCopyingIt) {
  // make_db creates the file in the fixture's directory and runs the SQL in it.
  std::string path = make_db("a.sdb", "create table t(x); insert into t values(1);");
  // Only the first argument is opened; the second is never looked at.
  start({path, dir.file("ignored.sdb")});
  const std::string copy = program_dir + "/数据库备份/a.sdb__2017年9月18日10时5分3秒";
  platform::SqliteDB backup;
  // The copy is opened as a database of its own, to show it is whole and holds the row.
  ASSERT_TRUE(backup.open(copy));
  EXPECT_EQ(backup.query_int("select x from t"), 1);
  // The log names the copy's path converted by utf8_to_gbk, then the opened path, then the text
  // encoding, still undecided for a database holding only ASCII text.
  EXPECT_EQ(log(),
            "\r\n已将数据库文件备份到："_gbk + platform::utf8_to_gbk(copy) +
                "\r\n打开数据库："_gbk + path +
                "\r\n文本编码：未定（还没有读到非ASCII文本，写入非ASCII文本前会先确定）"_gbk);
  EXPECT_EQ(caption(), "dunlin（sdb文件编辑器） v1.0 - "_gbk + path);
  EXPECT_EQ(g().current_db_path, path);
  EXPECT_TRUE(button_enabled(2));
  EXPECT_TRUE(button_enabled(12));
  EXPECT_TRUE(menu_enabled("表"));
  EXPECT_TRUE(menu_enabled("视图"));
  EXPECT_TRUE(w().window.menu_item("菜单_备份数据库").isEnabled());
  // The tree shows one node per kind with its count, and the tables under theirs.
  EXPECT_EQ(tree_texts(), (std::vector<std::string>{"表 (1)"_gbk, "t", "视图 (0)"_gbk}));
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(DatabaseFiles, MissingFileIsNotCreated) {
  const std::string path = dir.file("missing.sdb");
  start({path});
  ASSERT_EQ(prompts.seen().size(), 1u);
  const platform::Prompt box = prompts.seen()[0];
  // rfind with a start of 0 can match only at position 0, so this checks that the text begins with
  // the message; the engine's error text follows it.
  EXPECT_EQ(box.text.rfind("不能打开数据库 ["_gbk + path + "]！错误信息如下：\r\n\r\n"_gbk, 0), 0u)
      << box.text;
  EXPECT_EQ(box.flags, platform::kIconError);
  EXPECT_EQ(log(), "\r\n[×]打开数据库失败！["_gbk + path + "]");
  // A failed open must not leave a new empty file at the path.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(button_enabled(2));
  EXPECT_EQ(caption(), "dunlin（sdb文件编辑器） v1.0"_gbk);
}

TEST_F(DatabaseFiles, FileThatIsNoDatabaseFailsWithTheEnginesText) {
  const std::string path = dir.file("junk.sdb");
  // 2048 bytes of 'x' carry no database header, so the engine refuses the file and its own message
  // reaches the prompt.
  test_support::write_file(path, std::string(2048, 'x'));
  start({path});
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_NE(prompts.seen()[0].text.find("file is not a database"), std::string::npos);
  EXPECT_FALSE(g().manager_db.is_open());
  EXPECT_FALSE(menu_enabled("表"));
}

TEST_F(DatabaseFiles, NewDatabaseReplacesTheOpenFile) {
  std::string path = make_db("a.sdb", "create table t(x); insert into t values(1);");
  start({path});
  // The queued answer picks the open file's own path in the save dialog, so the new database takes
  // its place.
  prompts.answer({platform::kAnswerOk, path});
  dunlin::on_new_database_menu();
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(prompts.seen()[0].kind, platform::PromptKind::SaveFile);
  EXPECT_EQ(prompts.seen()[0].title, "新建数据库"_gbk);
  // The new tree has both kinds with zero entries.
  EXPECT_EQ(tree_texts(), (std::vector<std::string>{"表 (0)"_gbk, "视图 (0)"_gbk}));
  EXPECT_TRUE(g().manager_db.is_open());
  EXPECT_EQ(g().manager_db.table_names(true, true), std::vector<std::string>{});
  const std::string text = log();
  const std::string opened = "\r\n新建数据库："_gbk + path;
  // Only the log from the last new-database line on is compared; a new database's encoding is GBK
  // from the start.
  EXPECT_EQ(text.substr(text.rfind(opened)), opened + "\r\n文本编码：GBK"_gbk);
  // The replaced file is deleted, not backed up: only the copy made when it was opened.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program_dir + "/数据库备份"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(DatabaseFiles, ClosesRightAfterShowingATable) {
  std::string path = make_db("a.sdb", "create table t(x); insert into t values(1);");
  start({path});
  // select shows the table in the grid, so the close below runs right after a table was shown.
  select("t");
  ASSERT_EQ(w().高级表格1.cell(1, 1), "1");
  dunlin::close_database();
  EXPECT_TRUE(prompts.seen().empty());
  EXPECT_FALSE(g().manager_db.is_open());
  EXPECT_EQ(g().current_db_path, "");
  EXPECT_EQ(caption(), "dunlin（sdb文件编辑器） v1.0"_gbk);
  EXPECT_EQ(w().树型框1.topLevelItemCount(), 0);
  EXPECT_EQ(w().高级表格1.cell(0, 0), "无数据"_gbk);
  // The field group box must be hidden again, checked against the main window rather than the
  // screen.
  EXPECT_FALSE(w().分组框_字段读写.isVisibleTo(&w().window));
  EXPECT_FALSE(button_enabled(2));
}

TEST_F(DatabaseFiles, BackupOfTheOpenDatabaseIsAWholeDatabase) {
  std::string path = make_db("a.sdb", "create table t(x); insert into t values(1);");
  start({path});
  // The row is added through the manager's own connection, so the copy must hold it as well as the
  // first one.
  ASSERT_TRUE(g().manager_db.execute("insert into t values(2)"));
  // With the seconds at zero, the backup's name ends at the minutes.
  dunlin::set_clock([] {
    std::tm t = fixed_time();
    t.tm_sec = 0;
    return t;
  });
  dunlin::on_backup_menu();
  const std::string copy = program_dir + "/数据库备份/a.sdb__2017年9月18日10时5分";
  const std::string text = log();
  EXPECT_EQ(text.substr(text.rfind("\r\n")),
            "\r\n已将数据库文件备份到："_gbk + platform::utf8_to_gbk(copy));
  platform::SqliteDB backup;
  ASSERT_TRUE(backup.open(copy));
  // A sum of 1 + 2 = 3 shows that both rows reached the copy.
  EXPECT_EQ(backup.query_int("select sum(x) from t"), 3);
}

TEST_F(DatabaseFiles, LogIsSavedAndCleared) {
  start();
  dunlin::append_log_line("第一行"_gbk);
  dunlin::append_log_line("second");
  // Each appended line starts with a CRLF, so the log begins with one.
  EXPECT_EQ(log(), "\r\n第一行\r\nsecond"_gbk);
  const std::string file = dir.file("log.txt");
  std::string opened;
  // The opener is called with the saved file's path instead of starting a program, and is reset to
  // empty after the first save.
  dunlin::set_text_file_opener([&](const std::string& p) { opened = p; });
  prompts.answer({platform::kAnswerOk, file});
  dunlin::save_log_to_file();
  dunlin::set_text_file_opener({});
  EXPECT_EQ(read_file(file), "\r\n第一行\r\nsecond"_gbk);
  // The first prompt is the save dialog, the second the success message.
  ASSERT_EQ(prompts.seen().size(), 2u);
  EXPECT_EQ(prompts.seen()[1].text, "已成功写入文件 "_gbk + file);
  EXPECT_EQ(opened, file);

  // Saving into a folder that does not exist fails with ENOENT, and the message gives the system's
  // text for it.
  prompts.answer({platform::kAnswerOk, dir.file("no-such-dir/log.txt")});
  dunlin::save_log_to_file();
  EXPECT_EQ(prompts.seen().back().text, "写入文件失败："_gbk + dir.file("no-such-dir/log.txt") +
                                            "\r\n" + test_support::reason_of(ENOENT));

  dunlin::clear_log();
  EXPECT_EQ(log(), "");
}

TEST_F(DatabaseFiles, ACopyThroughALinkHoldsTheRowsStillInTheLog) {
  namespace fs = std::filesystem;
  // A writer keeps the file in write-ahead logging with its rows in the log: it stays open
  // and never checkpoints, so the log lies beside the file it writes, not beside the links.
  fs::create_directories(dir.file("real"));
  const std::string target = dir.file("real/data.sdb");
  platform::SqliteDB writer;
  ASSERT_TRUE(writer.open(target, true));
  ASSERT_TRUE(writer.execute("pragma journal_mode = wal; pragma wal_autocheckpoint = 0;"));
  // The recursive query inserts 1 to 1000, so every copy must count 1000 rows summing to 500500.
  ASSERT_TRUE(writer.execute(
      "create table t(x); with recursive n(i) as (select 1 union all select i + 1 from n "
      "where i < 1000) insert into t select i from n;"));
  // The file alone holds none of them.
  fs::copy_file(target, dir.file("file-alone.sdb"));
  // Zero schema rows in the file copied alone show that the table so far lies only in the log.
  ASSERT_EQ(sqlite_shell(dir, dir.file("file-alone.sdb"), "select count(*) from sqlite_master;"),
            "0\n");

  fs::create_symlink(target, dir.file("link.sdb"));
  // Three kinds of link: absolute, relative to the link's own directory, and a link to a link.
  // Each must be followed to the real file, whose log sits beside it.
  fs::create_symlink("real/data.sdb", dir.file("relative.sdb"));
  fs::create_symlink("link.sdb", dir.file("link-of-link.sdb"));
  start();
  for (const char* link : {"link.sdb", "relative.sdb", "link-of-link.sdb"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(dunlin::open_database_file(dir.file(link), false));
    // The backup takes the link's name, not the target's.
    const std::string copy = program_dir + "/数据库备份/" + link + "__2017年9月18日10时5分3秒";
    EXPECT_NE(log().find("已将数据库文件备份到："_gbk + platform::utf8_to_gbk(copy)),
              std::string::npos);
    EXPECT_EQ(sqlite_shell(dir, copy, "select count(*), sum(x) from t;"), "1000|500500\n");
    // Each pass closes again, so the next link opens with no database open.
    ASSERT_TRUE(dunlin::close_database());
  }
}

// A copy that fails partway (here the file-size limit is smaller than the database) leaves
// nothing in the backup folder, and the log says why, whoever copies: the system (the engine
// then tries and gives the reason), the engine page by page (rows still in the write-ahead
// log), or the open file's own connection. The database is larger than the engine's page cache,
// so that the engine writes pages into the copy before the copy's end.
TEST_F(DatabaseFiles, ABackupCopyThatFailsLeavesNothingAndTheLogSaysWhy) {
  // name gives the file's name; wal keeps the writer open in write-ahead logging; already_open
  // opens the file in the manager first, so the backup goes through the manager's connection.
  struct Case {
    const char* name;
    bool wal;
    bool already_open;
  };
  const Case cases[] = {
      {"copied by the system", false, false},
      {"copied by the engine", true, false},
      {"the open file", false, true},
  };
  // 8192 bytes is far below 2500 rows of 1000-byte blobs, about 2.5 MB, so every copy hits the
  // limit.
  constexpr rlim_t kLimit = 8192;
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".sdb");
    platform::SqliteDB writer;
    ASSERT_TRUE(writer.open(path, true));
    if (c.wal) {
      ASSERT_TRUE(writer.execute("pragma journal_mode = wal; pragma wal_autocheckpoint = 0;"));
    }
    ASSERT_TRUE(writer.execute(
        "create table t(x); with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < 2500) insert into t select zeroblob(1000) from n;"));
    // Without write-ahead logging the writer closes, leaving a plain file the system can copy.
    if (!c.wal) writer.close();
    if (c.already_open) {
      ASSERT_TRUE(dunlin::open_database_file(path, false));
    }
    const std::string folder = program_dir + "/数据库备份";
    // The folder is removed before each case, so whatever is in it after the copy comes from this
    // case alone.
    std::filesystem::remove_all(folder);
    {
      // The limit is lifted at the block's end, before the checks below read files.
      test_support::FileSizeLimit limit(kLimit);
      if (c.already_open)
        dunlin::on_backup_menu();
      else
        dunlin::backup_database_file(path);
    }
    // The folder may not exist at all; if it does, it must be empty.
    if (std::filesystem::exists(folder)) {
      EXPECT_EQ(names_in(folder), std::set<std::string>{});
    }
    const std::string copy = folder + "/" + c.name + ".sdb__2017年9月18日10时5分3秒";
    const std::string text = log();
    // The log's last line names the copy by its fixed-time name and gives the engine's "disk I/O
    // error", with the system's text for EFBIG in brackets.
    EXPECT_EQ(text.substr(text.rfind("\r\n")),
              "\r\n[×]备份数据库失败！["_gbk + platform::utf8_to_gbk(copy) + "]："_gbk +
                  "disk I/O error（"_gbk + test_support::reason_of(EFBIG) + "）"_gbk);
    if (c.already_open) {
      // Closed so the next case starts with no database open.
      ASSERT_TRUE(dunlin::close_database());
    }
  }
}
